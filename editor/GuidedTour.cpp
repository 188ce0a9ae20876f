#include "editor/GuidedTour.h"

namespace kvn
{
GuidedTour::GuidedTour(QuorvaneEditor& owner) : editor(owner) {}

GuidedTour::~GuidedTour() = default;

void GuidedTour::getColorTheme() {}
} // namespace kvn
