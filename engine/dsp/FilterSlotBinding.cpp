/*
 * Connects a filter slot to its parameters and its type tree, and converts modulation and stored
 * type ids. The parameter pointers stay null until setAPVTS runs. The tree is held by bare
 * pointer, so it must outlive the binding or be replaced through setAPVTS.
 */
#include "engine/dsp/FilterSlotBinding.h"

#include <cmath>
#include <limits>

namespace kvn
{
float modulatedCutoff(float cutoff, float modulation)
{
    if (modulation == 0.0f)
        return cutoff;

    const float semitones = 128.0f * modulation;
    const float d = semitones * 0.05776226504f;
    float factor;
    if (semitones > -48.0f && semitones < 48.0f)
    {
        // Within four octaves a ratio of quartics stands in for exp(d): 12 semitones give d =
        // 0.693 and a factor of 2.
        const float d2 = d * d;
        const float d3 = d2 * d;
        const float d4 = d2 * d2;
        factor = (1680.0f + 840.0f * d + 180.0f * d2 + 20.0f * d3 + d4)
                 / (1680.0f - 840.0f * d + 180.0f * d2 - 20.0f * d3 + d4);
    }
    else
    {
        factor = std::exp(d);
    }
    return limitOrLowest(20.0f, 20000.0f, cutoff * factor);
}

int filterTypeFromVar(const juce::var& value)
{
    const double number = value;
    // Both bounds lie one outside int, since 2147483647.5 still truncates to 2147483647; casting
    // anything beyond is undefined.
    if (! std::isfinite(number) || number <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0
        || number >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0)
        return 0;
    return static_cast<int>(number);
}

FilterSlotBinding::~FilterSlotBinding()
{
    if (listenedTree != nullptr)
        listenedTree->removeListener(&typeListener);
}

void FilterSlotBinding::setAPVTS(juce::AudioProcessorValueTreeState* apvts, juce::ValueTree* filterTree,
                                 const std::string& slot)
{
    const juce::String prefix = "fil" + juce::String(slot);
    typeId = juce::Identifier(prefix + "_type");
    freqParam = apvts->getRawParameterValue(prefix + "_freq");
    resParam = apvts->getRawParameterValue(prefix + "_res");
    enabledParam = apvts->getRawParameterValue(prefix + "_enabled");

    // Detaching first keeps a repeated call from leaving the listener on the previous tree.
    if (listenedTree != nullptr)
        listenedTree->removeListener(&typeListener);
    listenedTree = filterTree;
    listenedTree->addListener(&typeListener);
}
} // namespace kvn
