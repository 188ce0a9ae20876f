#pragma once

#include <juce_graphics/juce_graphics.h>

namespace gen
{
// Writes the image as an 8-bit palette PNG when its colours fit in 256 entries after dropping
// at most three low bits of each channel (a change of at most 7 in 255 on antialiased edges;
// the flat fills that make up this art keep their colours within a step or two).
// One byte per pixel lets deflate's 32 KB window reach the previous knob frame even at scale
// 300, which makes the filmstrips several times smaller. Returns false, writing nothing, when
// the image has too many colours.
bool writePalettePng(const juce::Image& image, juce::OutputStream& out);
}
