#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A pennant along the top of a curve surface that marks a phase offset ("L" or "R"). It lets
// every mouse event fall through to the surface, whose editing model finds the marker itself.
class MSEGPhaseMarker : public juce::Component
{
public:
    explicit MSEGPhaseMarker(const juce::String& label);
    ~MSEGPhaseMarker() override;

    void paint(juce::Graphics& g) override;

    juce::String label;
    // Transparent until the surface colours the markers.
    juce::Colour colour { juce::Colours::transparentBlack };
};
