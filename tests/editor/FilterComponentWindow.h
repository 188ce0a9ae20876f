/*
 * Gives the filter panel tests short routes to a slot's panel, parameters and state tree, a
 * repeatable sound measurement and a list of open menus. The helpers keep no state of their own
 * and act directly on the editor or processor passed in.
 */
#pragma once

#include "editor/FilterComponent.h"
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "toolkit/ModulatableKnobWindow.h"
#include "toolkit/ShownEditor.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace kvn::test::filterpanel
{
inline FilterComponent& panelOf(QuorvaneEditor& editor, int slot)
{
    // Any slot other than 1 yields the second filter.
    return slot == 1 ? editor.processingSection.filter1 : editor.processingSection.filter2;
}

// Slot 2 with "res" gives fil2_res.
inline std::string parameterId(int slot, const std::string& setting)
{
    return "fil" + std::to_string(slot) + "_" + setting;
}

inline juce::ValueTree filterTree(QuorvaneAudioProcessor& processor)
{
    // A ValueTree is a shared handle, so setting a property on the returned copy changes the
    // processor's state.
    return processor.apvts.state.getChildWithName("filter");
}

// Where the centre of a control lies in its window.
inline juce::Point<int> centreInWindow(QuorvaneEditor& editor, const juce::Component& c)
{
    return editor.getLocalArea(&c, c.getLocalBounds()).getCentre();
}

inline void setNormalised(QuorvaneAudioProcessor& processor, const std::string& id, float value)
{
    // Takes the 0 to 1 form of the value, and the id must exist because the pointer is used
    // unchecked.
    processor.apvts.getParameter(id)->setValueNotifyingHost(value);
}

inline float normalised(QuorvaneAudioProcessor& processor, const std::string& id)
{
    return processor.apvts.getParameter(id)->getValue();
}

// The processor's output for the same noise, from cleared filters: the last of eight blocks,
// both channels, once every ramp has settled.
inline std::vector<float> render(QuorvaneAudioProcessor& processor)
{
    constexpr int blockSize = 256;
    // The reset and the fixed seed make two renders comparable.
    processor.reset();
    juce::Random noise(17);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample(c, i, noise.nextFloat() - 0.5f);
        // Output replaces the noise in the buffer, hence the refill for each block.
        processor.processBlock(buffer, midi);
    }
    std::vector<float> samples;
    for (int c = 0; c < 2; ++c)
        samples.insert(samples.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + blockSize);
    return samples;
}

inline double rmsDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    // Divides by at least 1, so empty input gives 0. For {1, 0} against {0, 0} the result is the
    // root of 1/2, about 0.707.
    return std::sqrt(sum / static_cast<double>(juce::jmax<size_t>(1, a.size())));
}

// Every showing popup menu window, the root first, then its open submenus.
inline std::vector<juce::Component*> menuWindows()
{
    std::vector<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent(i); c != nullptr && c->getName() == "menu" && c->isShowing())
            windows.push_back(c);
    return windows;
}
} // namespace kvn::test::filterpanel
