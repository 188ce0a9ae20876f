/*
 * Draws a letter inside an open, right-pointing outline, with all proportions taken from the
 * component's current size and a single colour for strokes and text.
 */
#include "curve_editor/MSEGPhaseMarker.h"

#include "toolkit/Helpers.h"

MSEGPhaseMarker::MSEGPhaseMarker(const juce::String& text) : label(text)
{
    setInterceptsMouseClicks(false, false);
}

MSEGPhaseMarker::~MSEGPhaseMarker() = default;

void MSEGPhaseMarker::paint(juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Strokes are centred on their path, so the horizontal ones run half a thickness inside the
    // edges: at h = 50, t is 3 and the top one covers y 0 to 3.
    const float t = 0.06f * h;

    // An outline open on the left that points right.
    g.setColour(colour);
    g.drawLine(0.0f, t / 2.0f, w / 2.0f, t / 2.0f, t);
    g.drawLine(w / 2.0f, t / 2.0f, w, h / 2.0f, t);
    g.drawLine(0.0f, h - t / 2.0f, w / 2.0f, h - t / 2.0f, t);
    g.drawLine(w / 2.0f, h - t / 2.0f, w, h / 2.0f, t);

    g.setFont(Helpers::getRobotoFont().withHeight(0.8f * h));
    g.drawText(label, juce::Rectangle<int>(0, 0, (int) (0.7f * w), getHeight()), juce::Justification::centred, true);
}
