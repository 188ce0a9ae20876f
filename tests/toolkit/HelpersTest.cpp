#include "toolkit/Helpers.h"
#include <gtest/gtest.h>

namespace
{
// The outline a font draws for one character ("" when it draws none).
juce::String outlineOf(const juce::Font& font, juce::juce_wchar c)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font.withHeight(20.0f), juce::String::charToString(c), 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath(path);
    return path.toString();
}
} // namespace

TEST(Fonts, EmbeddedTypefacesAreCreatedOnceAndShared)
{
    EXPECT_EQ(Helpers::getRobotoFont().getTypefacePtr(), Helpers::getRobotoFont().getTypefacePtr());
    EXPECT_EQ(Helpers::getVavAzuroFont().getTypefacePtr(), Helpers::getVavAzuroFont().getTypefacePtr());
    EXPECT_EQ(Helpers::getRobotoFont().getTypefaceName(), "Roboto");
    EXPECT_EQ(Helpers::getVavAzuroFont().getTypefaceName(), "DejaVu Sans Mono");
    EXPECT_TRUE(Helpers::getRobotoFontBold().isBold());
    EXPECT_EQ(Helpers::getRobotoFontBold().getTypefaceName(), "Roboto");
    EXPECT_FALSE(Helpers::getRobotoFont().isBold());
}

TEST(Fonts, ReadoutFaceHasEveryCharacterTheReadoutsPrint)
{
    // The value slider prints numbers in general notation with "%", the grid pair "X " and
    // "Y " prefixes; a character the face lacks would show as its missing-glyph box.
    const auto font = Helpers::getVavAzuroFont();
    const auto missing = outlineOf(font, 0xe000);

    for (auto c : juce::String("0123456789.-+e%XY"))
    {
        const auto outline = outlineOf(font, c);
        EXPECT_FALSE(outline.isEmpty()) << static_cast<char>(c);
        EXPECT_NE(outline, missing) << static_cast<char>(c);
    }

    EXPECT_GT(font.withHeight(20.0f).getStringWidthFloat(" "), 0.0f);
}

TEST(Fonts, JsonResourcesParseWithOrWithoutByteOrderMark)
{
    const std::string plain = R"({"a": [1, 2, 3]})";
    const std::string utf8Bom = "\xef\xbb\xbf" + plain;
    EXPECT_EQ(Helpers::parseJsonResource(plain.data(), plain.size())["a"][2], 3);
    EXPECT_EQ(Helpers::parseJsonResource(utf8Bom.data(), utf8Bom.size())["a"][2], 3);
    EXPECT_THROW(Helpers::parseJsonResource(nullptr, 0), nlohmann::json::parse_error);
    EXPECT_THROW(Helpers::parseJsonResource("{", 1), nlohmann::json::parse_error);
}
