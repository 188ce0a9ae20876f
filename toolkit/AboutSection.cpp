#include "toolkit/AboutSection.h"

namespace kvn
{
AboutSectionWindow::AboutSectionWindow() : juce::DocumentWindow("Quorvane", juce::Colours::black, juce::DocumentWindow::closeButton) {}

AboutSectionWindow::~AboutSectionWindow() = default;
} // namespace kvn
