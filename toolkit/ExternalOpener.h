#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace kvn
{
// Hands a document or a web page to the desktop's default application: the only way the
// plug-in opens anything outside itself. Says whether it was handed over; a refused address
// (not https, a local file that is not a regular file) or a missing opener program does nothing.
//
// On Linux it runs xdg-open directly with the address as its one argument: never through a
// shell, whose command line would run whatever an address contained, and never the file itself,
// which JUCE's own launcher runs when it is executable.
bool openExternal(const juce::URL& url);

// The opener behind openExternal. Tests replace it; an empty function puts the desktop back.
using ExternalOpener = std::function<bool(const juce::URL& url)>;
void setExternalOpener(ExternalOpener opener);

// The desktop's opener, as openExternal uses it unless replaced.
bool openWithDesktop(const juce::URL& url);
} // namespace kvn
