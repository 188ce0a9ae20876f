#include "toolkit/ModulatableKnob.h"

namespace kvn
{
ModulatableKnob::ModulatableKnob(ModDestination dst, QuorvaneEditor&, bool) : destination(dst) {}

ModulatableKnob::~ModulatableKnob() = default;

void ModulatableKnob::checkIsBeingModulated() {}
} // namespace kvn
