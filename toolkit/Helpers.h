#pragma once

#include <juce_graphics/juce_graphics.h>
#include <nlohmann/json.hpp>
#include <cstddef>
#include <functional>

namespace Helpers
{
// The embedded typefaces, each created on first use and kept until the plug-in is unloaded.
// Every call returns a font of the default height, which the caller then sets.
juce::Font getRobotoFont();
// Roboto with the bold style flag set.
juce::Font getRobotoFontBold();
// The display face of the numeric read-outs ("cat_arena.ttf").
juce::Font getVavAzuroFont();

// Parses an embedded JSON text (a UTF-8 or UTF-16 byte-order mark selects that form, otherwise
// UTF-8). Malformed text throws the JSON library's parse error.
nlohmann::json parseJsonResource(const void* data, size_t size);

// Asks an OK/Cancel warning question without blocking; answer gets true for OK. Message thread.
void askOkCancelAsync(const juce::String& title, const juce::String& message, std::function<void(bool)> answer);
} // namespace Helpers
