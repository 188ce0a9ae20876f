#pragma once

#include "PresetDesign.h"

#include <vector>

// The 27 factory presets in the order the preset store adds them (byte order of their names).
const std::vector<PresetRow>& factoryPresetTable();
