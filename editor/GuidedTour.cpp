/*
 * The tour component keeps a reference to its editor; restarting it shows it.
 */
#include "editor/GuidedTour.h"

namespace kvn
{
GuidedTour::GuidedTour(QuorvaneEditor& owner) : editor(owner) {}

GuidedTour::~GuidedTour() = default;

void GuidedTour::getColorTheme() {}

void GuidedTour::restartTour()
{
    setVisible(true);
}
} // namespace kvn
