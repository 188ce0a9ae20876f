#include "toolkit/ColorThemeWindow.h"

namespace kvn
{
ColorThemeWindow::ColorThemeWindow() : juce::DocumentWindow("Quorvane", juce::Colours::black, juce::DocumentWindow::closeButton) {}

ColorThemeWindow::~ColorThemeWindow() = default;
} // namespace kvn
