#include "toolkit/LayoutHelper.h"

namespace kvn
{
LayoutHelperWindow::LayoutHelperWindow() : juce::DocumentWindow("Quorvane", juce::Colours::black, juce::DocumentWindow::closeButton) {}

LayoutHelperWindow::~LayoutHelperWindow() = default;
} // namespace kvn
