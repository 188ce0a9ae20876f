/*
 * Checks the embedded layout data and the provider that turns its entries into pixel rectangles
 * and images. A table of expected entries is compared with the parsed JSON, and further tests ask
 * for rectangles and pictures at several zooms. The fixture owns the zoom and hands it to the
 * provider once; tests then just assign to it, and the provider must follow without being rebuilt.
 * Rounding differs between the rectangle methods, so they are tested side by side with formulas
 * and with literal pixel values.
 */
#include "toolkit/JsonGuiProvider.h"
#include <BinaryData.h>
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// One expected entry in layout units, which become pixels when multiplied by the zoom. Only x is
// tested for the -1 mark, so an entry with real numbers must not have a negative x.
struct LayoutEntry
{
    const char* name;
    double x = -1, y = -1, width = -1, height = -1; // -1: the entry is the empty object
};

// The layout of the face as the product defines it (layout units).
const LayoutEntry layoutTable[] = {
    { "Face_background_1", 0, 0, 144, 96 },
    { "TopBar", 0, 0, 144, 9 },
    { "ProcessingSection", 0, 9, 126, 32 },
    { "GlobalSection", 126, 9, 18, 31 },
    { "ModulationSection", 0, 40, 144, 56 },
    { "PresetSection", 0, 8, 144, 88 },
    { "DisabledCurtain", 0, 8, 144, 88 },
    { "SavePreset", 45, 9, 54, 40 },
    { "Logo", 3, 1, 5, 6 },
    { "PatchSelector", 11, 2, 50, 4.7 },
    { "button_save_off_1", 64, 1, 8, 7 },
    { "button_save_on_1", 64, 1, 8, 7 },
    { "Routing", 74, 2.5, 35, 3.8 },
    { "Slogan", 111.0, 2.75, 25.5, 3.5 },
    { "button_menu_off_1", 136, 1, 7, 7 },
    { "button_menu_on_1", 136, 1, 7, 7 },
    { "Filter1", 0, 9, 63, 32 },
    { "Filter2", 63, 9, 63, 32 },
    { "button_power_off_1", 2, 11, 7, 7 },
    { "button_power_on_1", 2, 11, 7, 7 },
    { "button_power_off_2", 64, 11, 7, 7 },
    { "button_power_on_2", 64, 11, 7, 7 },
    { "FilterType", 11, 3, 35.3, 4.5 },
    { "FilterFreq", 3, 14, 11, 12 },
    { "FilterFreqLabel", 3, 26, 11, 3 },
    { "FilterRes", 19, 14, 11, 12 },
    { "FilterResLabel", 19, 26, 11, 3 },
    { "FilterDrive", 35, 14, 11, 12 },
    { "FilterDriveLabel", 35, 26, 11, 3 },
    { "FilterFormant", 11, 14, 11, 12 },
    { "FilterFormantLabel", 11, 26, 11, 3 },
    { "FormantOverlay", 8, 11, 13, 14 },
    { "FilterVol", 51, 2, 8, 9 },
    { "FilterVolLabel", 51, 11, 8, 3 },
    { "FilterPan", 51, 16, 8, 9 },
    { "FilterPanLabel", 51, 25, 8, 3 },
    { "button_power_off_3", 131, 11, 7, 7 },
    { "button_power_on_3", 131, 11, 7, 7 },
    { "DryWet", 131, 25, 8, 9 },
    { "DryWetLabel", 131, 34, 8, 3 },
    { "MsegSection", 7, 40, 137, 56 },
    { "MsegTopBar", 22, 41, 122, 7 },
    { "MsegEditorBackground", 7, 48, 119, 38 },
    { "MsegEditor", 7.0, 48.6, 118.25, 36.4 },
    { "MsegSideBar", 126, 49, 18, 47 },
    { "StereoLabel", 7, 42.23, 9, 4 },
    { "button_stereo_off_1", 0, 41, 7, 7 },
    { "button_stereo_on_1", 0, 41, 7, 7 },
    { "button_stereo_14_off_2", 0, 47, 7, 13 },
    { "button_stereo_14_on_2", 0, 47, 7, 13 },
    { "button_stereo_14_off_3", 0, 59, 7, 13 },
    { "button_stereo_14_on_3", 0, 59, 7, 13 },
    { "button_stereo_14_off_4", 0, 71, 7, 13 },
    { "button_stereo_14_on_4", 0, 71, 7, 13 },
    { "button_stereo_14_off_5", 0, 83, 7, 13 },
    { "button_stereo_14_on_5", 0, 83, 7, 13 },
    { "WarningTooltip", 97, 75, 30, 12 },
    { "button_free_wave_off_1", 22, 41, 18, 7 },
    { "button_free_wave_on_1", 22, 41, 18, 7 },
    { "button_triangle_wave_off_1", 39, 41, 18, 7 },
    { "button_triangle_wave_on_1", 39, 41, 18, 7 },
    { "button_square_wave_off_1", 57, 41, 17, 7 },
    { "button_square_waveon_1", 57, 41, 17, 7 },
    { "button_pulse_wave_off_1", 74, 41, 18, 7 },
    { "button_pulse_wave_on_1", 74, 41, 18, 7 },
    { "button_saw_tooth_wave_off_1", 91, 41, 18, 7 },
    { "button_saw_tooth_wave_on_1", 91, 41, 18, 7 },
    { "button_ramp_wave_off_1", 109, 41, 17, 7 },
    { "button_ramp_wave_on_1", 109, 41, 17, 7 },
    { "button_triangular_wave_off_1", 126, 41, 18, 7 },
    { "button_triangular_wave_on_1", 126, 41, 18, 7 },
    { "RunModeLabel", 8, 85.7, 23, 3.3 },
    { "RunMode", 8, 90, 23, 4 },
    { "PolarityLabel", 45, 85.7, 23, 3.3 },
    { "Polarity", 45, 90, 23, 4 },
    { "SmoothLabel", 73, 90, 10, 4 },
    { "Smooth", 83, 90, 10, 4 },
    { "GridLabel", 98, 90, 9, 4 },
    { "Grid", 107, 90, 16, 4 },
    { "Beat", 128, 90, 14, 4 },
    { "RandomButton", 129, 50, 11, 6 },
    { "MsegScale", 129.25, 58, 11, 12 },
    { "MsegScaleLabel", 129.25, 70, 11, 3 },
    { "MsegRate", 129.25, 76, 11, 12 },
    { "PresetTitle", 50, 10, 44, 4 },
    { "PresetNameLabel", 11, 19, 23.5, 3 },
    { "PresetName", 11, 22, 23.5, 6 },
    { "PresetAuthorLabel", 38, 19, 23.5, 3 },
    { "PresetAuthor", 38, 22, 23.5, 6 },
    { "PresetCommentLabel", 66, 19, 66.5, 3 },
    { "PresetComment", 66, 23, 66.5, 12.5 },
    { "PresetSearch", 10, 31, 45, 5.3 },
    { "button_favorite_on_1", 55, 30, 7, 7 },
    { "button_close_on_1", 136, 9, 7, 7 },
    { "PresetList", 2, 40, 139.5, 54 },
    { "PresetListHeader", 0, 0, 0, 3.8 },
    { "MsegBackground" },
    { "button_close_off_1" },
    { "button_favorite_off_1" },
    { "screen_back_1_1" },
    { "knob_stripe_big" },
    { "knob_stripe_small" },
    { "GlTexture" },
    { "presets_list_background_1" },
};

class Layout : public ::testing::Test
{
protected:
    // Has to stay above provider: members are initialised in declaration order, and the provider
    // is built from this one and keeps following it.
    int zoom = 8;
    kvn::JsonGuiProvider provider { zoom, BinaryData::GuiData_json, static_cast<size_t>(BinaryData::GuiData_jsonSize) };
};
} // namespace

TEST_F(Layout, DataHoldsExactlyTheProductEntries)
{
    // The two equal counts close the gap the loop leaves. The loop proves that the table's names
    // are in the data; as long as the table repeats no name, the same size then means the data
    // holds no extra entry.
    ASSERT_EQ(provider.layout.size(), 104u);
    ASSERT_EQ(std::size(layoutTable), 104u);

    for (const auto& e : layoutTable)
    {
        // Checked before the lookup, because operator[] of nlohmann::json does not report a
        // missing key: it adds a null entry on a mutable object and is undefined on a const one.
        ASSERT_TRUE(provider.layout.contains(e.name)) << e.name;
        const auto& entry = provider.layout[e.name];

        // An empty object has no coordinates to read, so the loop goes on after checking that it
        // also yields an empty rectangle.
        if (e.x < 0)
        {
            EXPECT_EQ(entry, nlohmann::json::object()) << e.name;
            EXPECT_TRUE(provider.getBounds(e.name, false).isEmpty()) << e.name;
            continue;
        }

        // Exactly four keys, so a stray or misspelt extra key fails even when the four values are
        // right.
        EXPECT_EQ(entry.size(), 4u) << e.name;
        // Exact comparison of doubles works here because the same decimal text, such as 42.23,
        // gives the same double in the JSON parser and in the C++ literal.
        EXPECT_EQ(entry["X"].get<double>(), e.x) << e.name;
        EXPECT_EQ(entry["Y"].get<double>(), e.y) << e.name;
        EXPECT_EQ(entry["SizeX"].get<double>(), e.width) << e.name;
        EXPECT_EQ(entry["SizeY"].get<double>(), e.height) << e.name;
    }
}

// Rectangles are computed from the zoom at the moment of the call. The loop checks the rule at
// five zooms, and the literals after it pin single results that do not repeat the formula.
TEST_F(Layout, RectanglesFollowTheZoom)
{
    for (int s : { 4, 6, 8, 10, 12 })
    {
        zoom = s;
        // Truncated to whole units, then scaled.
        EXPECT_EQ(provider.getBounds("PatchSelector", false), juce::Rectangle<int>(11 * s, 2 * s, 50 * s, 4 * s)) << s;
        // The float version keeps the fraction that getBounds() drops: a height of 4.7 units is
        // 37.6 pixels at zoom 8, against 32.
        EXPECT_EQ(provider.getFloatBounds("PatchSelector"),
                  juce::Rectangle<float>(11.0f * s, 2.0f * s, 50.0f * s, static_cast<float>(4.7 * s)))
            << s;
        // Knobs grow by one unit on every side.
        EXPECT_EQ(provider.getBounds("FilterFreq", true), juce::Rectangle<int>(2 * s, 13 * s, 13 * s, 14 * s)) << s;
        // Position rounded to the nearest pixel, halfway cases to even; size truncated.
        const auto scale = provider.getFloatBoundsWithIntSize("MsegScale", false);
        // Halves occur at two of these zooms: 129.25 x 6 = 775.5 becomes 776, while 129.25 x 10 =
        // 1292.5 becomes 1292. Ordinary round-half-up would give 1293 for the second.
        EXPECT_EQ(scale.getX(), static_cast<int>(std::nearbyint(129.25 * s))) << s;
        EXPECT_EQ(scale, juce::Rectangle<int>(scale.getX(), 58 * s, 11 * s, 12 * s)) << s;
        // The growth is applied after rounding: at zoom 6 the position is 776 - 6 = 770, and the
        // width is (11 + 2) x 6 = 78.
        EXPECT_EQ(provider.getFloatBoundsWithIntSize("MsegScale", true),
                  juce::Rectangle<int>(scale.getX() - s, 57 * s, 13 * s, 14 * s))
            << s;
        EXPECT_EQ(provider.getBounds("Face_background_1", false), juce::Rectangle<int>(0, 0, 144 * s, 96 * s));
    }

    zoom = 8;
    EXPECT_EQ(provider.getBounds("PatchSelector", false), juce::Rectangle<int>(88, 16, 400, 32));
    EXPECT_EQ(provider.getFloatBounds("PatchSelector"), juce::Rectangle<float>(88.0f, 16.0f, 400.0f, 37.6f));
    zoom = 4;
    // FilterFreq is 3, 14, 11, 12: (3 - 1) x 4 = 8, (14 - 1) x 4 = 52, (11 + 2) x 4 = 52 and (12 +
    // 2) x 4 = 56.
    EXPECT_EQ(provider.getBounds("FilterFreq", true), juce::Rectangle<int>(8, 52, 52, 56));
    zoom = 6;
    EXPECT_EQ(provider.getFloatBoundsWithIntSize("MsegScale", false), juce::Rectangle<int>(776, 348, 66, 72));
    zoom = 10;
    // Both rules in one entry: y is 2.75 x 10 = 27.5 and rounds to 28, while the width of 25.5
    // units is cut to 25 before scaling and gives 250, not 255.
    EXPECT_EQ(provider.getFloatBoundsWithIntSize("Slogan", false), juce::Rectangle<int>(1110, 28, 250, 30));
}

TEST_F(Layout, MissingOrIncompleteEntriesGiveTheEmptyRectangle)
{
    // One entry for each way to be unusable: a missing size, a number stored as text, a value
    // beyond the range of int, and an array in place of an object. "Absent" below adds the name
    // that is not there.
    const std::string text = R"({"NoSize": {"X": 1, "Y": 2, "SizeX": 3}, "Text": {"X": "1", "Y": 2, "SizeX": 3, "SizeY": 4},
                                 "Huge": {"X": 1e300, "Y": 2, "SizeX": 3, "SizeY": 4}, "List": [1, 2, 3, 4]})";
    const kvn::JsonGuiProvider odd(zoom, text.data(), text.size());

    for (const char* name : { "NoSize", "Text", "Huge", "List", "Absent" })
    {
        EXPECT_EQ(odd.getBounds(name, false), juce::Rectangle<int>()) << name;
        // Asking for knob growth must not enlarge the empty result; growing it by a unit at zoom 8
        // would give a 16 x 16 rectangle at -8, -8.
        EXPECT_EQ(odd.getBounds(name, true), juce::Rectangle<int>()) << name;
        EXPECT_EQ(odd.getFloatBounds(name), juce::Rectangle<float>()) << name;
        EXPECT_EQ(odd.getFloatBoundsWithIntSize(name, true), juce::Rectangle<int>()) << name;
    }

    EXPECT_EQ(provider.getBounds("MsegBackground", true), juce::Rectangle<int>());
    // Broken JSON is treated differently from a broken entry: the constructor throws, so no
    // provider with a partial layout comes into being. The length 5 covers exactly the characters
    // of the text.
    EXPECT_THROW(kvn::JsonGuiProvider(zoom, "{\"a\":", 5), nlohmann::json::parse_error);
}

TEST_F(Layout, ImagesComeAtTheScaleOfTheZoom)
{
    zoom = 12;
    const auto logo = provider.getImage("logo_on");
    ASSERT_TRUE(logo.isValid());
    // The logo entry is 5 x 6 units, hence 60 x 72 at zoom 12.
    EXPECT_EQ(logo.getWidth(), 60);
    EXPECT_EQ(logo.getHeight(), 72);

    zoom = 4;
    // A big knob's picture is 11 units wide, so 44 pixels at zoom 4; the entry in the layout is
    // empty and has no say in it.
    EXPECT_EQ(provider.getImage("knob_stripe_big").getWidth(), 44);
    // The image cache hands every control the same decoded picture.
    EXPECT_EQ(provider.getImage("logo_on").getPixelData(), provider.getImage("logo_on").getPixelData());

    zoom = 7; // no pictures at that scale
    EXPECT_FALSE(provider.getImage("logo_on").isValid());
    // Back to a zoom that has pictures, so that the next failure is due to the name and not to the
    // scale.
    zoom = 8;
    EXPECT_FALSE(provider.getImage("no_such_image").isValid());
}
