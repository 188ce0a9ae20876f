#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvn::test::screenshots
{
// Writes a picture to <build folder>/screenshots/<name> (the test binaries lie in <build>/tests),
// replacing an older one, and says whether it was written.
inline bool saveScreenshot(const juce::Image& picture, const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getSiblingFile("screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(picture, out);
}
} // namespace kvn::test::screenshots
