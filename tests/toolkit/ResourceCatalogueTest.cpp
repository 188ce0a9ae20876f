/*
 * Checks the resources compiled into the binary against lists written out by hand: names, image
 * sizes, some pixels, JSON, SVG and the name lookup. The tables at the top say what must be there,
 * and resource() and decode() fetch entries by variable name, the form with underscores. The tests
 * only read BinaryData and share no changing state, so they can run in any order. An added,
 * removed or resized resource needs its table changed too, along with the totals that the tests
 * state as plain numbers.
 */
#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace
{
// One image family. The scale goes straight after the base with no separator, so
// button_stereo_off_1 at scale 100 is the file button_stereo_off_1100.png.
struct ImageBase
{
    std::string base;
    int width, height; // at scale 100
};

// Every scaled image and its size at scale 100.
const std::vector<ImageBase>& imageBases()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    // The loops below spell out families whose names differ only in state, slot or brush.
    static const std::vector<ImageBase> bases = [] {
        std::vector<ImageBase> b {
            { "Face_background_1", 576, 384 },  { "GlTexture", 476, 152 },         { "screen_back_1_1", 476, 152 },
            { "knob_stripe_big", 44, 11520 },   { "knob_stripe_small", 32, 8640 }, { "button_menu_off_up", 28, 28 },
            { "button_menu_on_down", 28, 28 },  { "button_menu_on_up", 28, 28 },   { "button_save_off_up", 32, 28 },
            { "button_save_on_down", 32, 28 },  { "button_save_on_up", 32, 28 },   { "logo_off", 20, 24 },
            { "logo_on", 20, 24 },              { "formant_overlay", 68, 64 },     { "button_stereo_off_1", 28, 28 },
            { "presets_list_background_1", 576, 352 }, { "MsegBackground", 512, 164 }, { "TopBarTest", 576, 36 },
        };
        for (const char* name : { "button_close_off_1", "button_close_on_1", "button_close_hover",
                                  "button_favorite_off_up", "button_favorite_off_down", "button_favorite_on_up",
                                  "button_favorite_on_down", "button_favorite_hover" })
            b.push_back({ name, 32, 32 });
        for (const char* state : { "off_up", "off_down", "on_up", "on_down" })
            b.push_back({ std::string("button_random_") + state, 48, 24 });
        // The slot comes after the state here, giving button_power_on_up_1. Slot 3 has its own
        // loop because it has red states where these two have off states.
        for (const char* slot : { "_1", "_2" })
            for (const char* state : { "on_up", "on_down", "off_up", "off_down", "hover" })
                b.push_back({ std::string("button_power_") + state + slot, 28, 28 });
        for (const char* state : { "on_up", "on_down", "red_up", "red_down", "hover" })
            b.push_back({ std::string("button_power_") + state + "_3", 28, 28 });
        // The number closes the name, after the state: button_stereo_14_off_2.
        for (const char* n : { "2", "3", "4", "5" })
            for (const char* state : { "off_", "on_" })
                b.push_back({ std::string("button_stereo_14_") + state + n, 28, 52 });
        for (const char* brush : { "free", "triangle", "pulse", "saw_tooth", "triangular" })
            for (const char* state : { "_off_1", "_on_1", "_hover_1" })
                b.push_back({ std::string("button_") + brush + "_wave" + state, 72, 28 });
        // Kept apart from the other brushes because these buttons are 68 wide instead of 72.
        for (const char* brush : { "square", "ramp" })
            for (const char* state : { "_off_1", "_on_1", "_hover_1" })
                b.push_back({ std::string("button_") + brush + "_wave" + state, 68, 28 });
        return b;
    }();
    return bases;
}

// Percentages. The sizes in imageBases() are multiples of 4, so each of these scales gives whole
// pixels: 44 wide becomes 66 at 150 and 110 at 250.
const int scales[] = { 100, 150, 200, 250, 300 };

// Original file names, spaces included, since they are compared with originalFilenames and not
// with the variable names.
const std::vector<std::string> factoryPresets {
    "Bolero.json", "Computations.json", "Dotted Madness.json", "Drifting.json", "Ethereal Whale Song.json",
    "Eurhythmic.json", "Haunted Mansion.json", "Instant Groove.json", "Metallic Sequence.json",
    "Modulation Crossfade.json", "Noisy Intentions.json", "Offbeat Spike.json", "Open The Gates.json",
    "Particulants.json", "Pattern.json", "Phaser.json", "Plucky Movement.json", "Riser Bandpass.json",
    "Riser Comb.json", "Rising Groove.json", "Robotocize.json", "SequenceInterruptor.json", "Serate.json",
    "Sixteenth Groove.json", "SterRhythmic.json", "The Wands Have Walls.json", "Voice Chamber.json"
};

// The other resources that are not images.
const std::vector<std::string> dataFiles {
    "roboto_regular.ttf", "cat_arena.ttf", "default_theme.json", "light_theme.json", "experiment1_theme.json",
    "experiment2_theme.json", "GuiData.json", "ramp_up.lfo", "ramp_down.lfo", "square.lfo", "triangle.lfo",
    "sine.lfo", "edit_icon.svg", "save_icon.svg", "BPM.svg", "BPMDotted.svg", "BPMTriplet.svg", "Hz.svg",
    "lock_icon_closed.svg", "lock_icon_open.svg", "sollumbra_logo.svg"
};

// The naming rule the catalogue must follow: dots and spaces become underscores and other
// characters stay, so "Dotted Madness.json" becomes Dotted_Madness_json. It works on its own copy
// of the name.
std::string variableName(std::string fileName)
{
    for (auto& c : fileName)
        if (c == '.' || c == ' ')
            c = '_';
    return fileName;
}

// Copies the bytes of a resource out of the binary. An unknown name gives an empty block, so
// callers notice a missing resource by its size or by a failed decode.
juce::MemoryBlock resource(const std::string& name)
{
    int size = -1;
    const char* data = BinaryData::getNamedResource(name.c_str(), size);
    return data == nullptr ? juce::MemoryBlock() : juce::MemoryBlock(data, static_cast<size_t>(size));
}

// Takes the variable name, with _png at the end. Missing or undecodable data gives an invalid
// image, whose width and height are 0.
juce::Image decode(const std::string& name)
{
    const auto bytes = resource(name);
    return juce::ImageFileFormat::loadFrom(bytes.getData(), bytes.getSize());
}

// A set, so that membership can be asked in both directions. A file name listed twice would count
// once here.
std::set<std::string> catalogueFileNames()
{
    std::set<std::string> names;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        names.insert(BinaryData::originalFilenames[i]);
    return names;
}
} // namespace

TEST(ResourceCatalogue, ListsPairVariableNamesWithFileNamesByTheNameRule)
{
    // Collects the variable names to show that they are unique: two files such as "a b.json" and
    // "a_b.json" would both become a_b_json and leave the set smaller than the list.
    std::set<std::string> variables;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        EXPECT_EQ(BinaryData::namedResourceList[i], variableName(BinaryData::originalFilenames[i]));
        EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename(BinaryData::namedResourceList[i]),
                     BinaryData::originalFilenames[i]);
        variables.insert(BinaryData::namedResourceList[i]);
    }

    EXPECT_EQ(variables.size(), static_cast<size_t>(BinaryData::namedResourceListSize));
    EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename("slide1_png"), "slide1.png");
    // The reverse lookup accepts variable names only; a file name with its dot finds nothing.
    EXPECT_EQ(BinaryData::getNamedResourceOriginalFilename("slide1.png"), nullptr);
}

// Compares the two sets both ways: first that each expected name is present, then that no present
// name is unexpected. Presets are optional as a group but not one by one.
TEST(ResourceCatalogue, HoldsEveryResourceAndNothingElse)
{
    const auto names = catalogueFileNames();
    std::set<std::string> expected(dataFiles.begin(), dataFiles.end());

    for (const auto& image : imageBases())
        for (int scale : scales)
            expected.insert(image.base + std::to_string(scale) + ".png");
    for (int i = 1; i <= 6; ++i)
        expected.insert("slide" + std::to_string(i) + ".png");

    // 74 image bases at 5 scales make 370, then 6 slides and 21 data files, 397 in all. The set
    // drops duplicates, so a name entered twice in the tables stops the test here.
    ASSERT_EQ(expected.size(), 370u + 6u + 21u);

    for (const auto& name : expected)
        EXPECT_EQ(names.count(name), 1u) << name;

    // The factory presets and the initial preset come with the preset and state work; once the
    // presets are there, all 27 and the initial preset must be, which makes 425.
    size_t presetsPresent = 0;
    for (const auto& preset : factoryPresets)
        presetsPresent += names.count(preset);

    // init_patch.json is let through even when no factory preset is present; it becomes compulsory
    // only in the block below.
    for (const auto& name : names)
        EXPECT_TRUE(expected.count(name) == 1 || name == "init_patch.json"
                    || std::find(factoryPresets.begin(), factoryPresets.end(), name) != factoryPresets.end())
            << "unexpected resource " << name;

    // One preset is enough to require the rest: 26 of the 27 fails. The total is 397 + 27 + 1 =
    // 425.
    if (presetsPresent > 0)
    {
        EXPECT_EQ(presetsPresent, factoryPresets.size());
        EXPECT_EQ(names.count("init_patch.json"), 1u);
        EXPECT_EQ(BinaryData::namedResourceListSize, 425);
    }
}

TEST(ResourceCatalogue, EveryImageHasItsExactSizeAtEveryScale)
{
    // Guards the table itself: a base lost from it would otherwise just go unchecked in the loop
    // below.
    ASSERT_EQ(imageBases().size(), 74u);

    for (const auto& image : imageBases())
        for (int scale : scales)
        {
            const auto name = image.base + std::to_string(scale) + "_png";
            const auto decoded = decode(name);
            ASSERT_TRUE(decoded.isValid()) << name;
            // Multiplying before dividing matters in whole numbers: 44 * 150 / 100 is 66, while
            // 150 / 100 first would give 1 and leave 44.
            EXPECT_EQ(decoded.getWidth(), image.width * scale / 100) << name;
            EXPECT_EQ(decoded.getHeight(), image.height * scale / 100) << name;
        }
}

TEST(ResourceCatalogue, FilmstripsHold240FramesOfTheKnobSize)
{
    for (int scale : scales)
    {
        const auto big = decode("knob_stripe_big" + std::to_string(scale) + "_png");
        const auto small = decode("knob_stripe_small" + std::to_string(scale) + "_png");
        // The frame height is worked out first and then multiplied, so the strip must split into
        // 240 equal frames: 48 pixels at scale 100 gives 11520, and 72 at 150 gives 17280.
        EXPECT_EQ(big.getHeight(), 240 * (48 * scale / 100));
        EXPECT_EQ(small.getHeight(), 240 * (36 * scale / 100));

        // Outside the knob body the frame is transparent (modulation arcs show there) and the
        // pointer moves: the first and last frames differ.
        const int frameHeight = big.getHeight() / 240;
        // This and the next check look at opposite corners of the first frame, top left and bottom
        // right.
        EXPECT_EQ(big.getPixelAt(0, 0).getAlpha(), 0);
        EXPECT_EQ(big.getPixelAt(big.getWidth() - 1, frameHeight - 1).getAlpha(), 0);
        bool differs = false;
        // Compares each pixel of frame 0 with the same place in frame 239, whose first row is 239
        // * frameHeight (11472 at scale 100). Both loops stop at the first difference.
        for (int y = 0; y < frameHeight && !differs; ++y)
            for (int x = 0; x < big.getWidth() && !differs; ++x)
                differs = big.getPixelAt(x, y) != big.getPixelAt(x, 239 * frameHeight + y);
        EXPECT_TRUE(differs) << scale;
    }
}

TEST(ResourceCatalogue, FaceIsTransparentOverTheCurveSurfaceOnly)
{
    for (int scale : scales)
    {
        const auto face = decode("Face_background_1" + std::to_string(scale) + "_png");
        // The face is laid out on a grid of 144 by 96 units, 4 pixels each at scale 100 and 12 at
        // 300. The hole at scale 100 therefore starts at (28, 192) and measures 476 by 152, the
        // size listed for GlTexture.
        const int unit = scale / 25;
        const juce::Rectangle<int> hole(7 * unit, 48 * unit, 119 * unit, 38 * unit);
        ASSERT_EQ(face.getWidth(), 144 * unit);

        // getBottomRight() lies one pixel past the rectangle, so the last pixel inside is one less
        // each way: (503, 343) at scale 100.
        for (auto p : { hole.getTopLeft(), hole.getBottomRight() - juce::Point<int>(1, 1), hole.getCentre() })
            EXPECT_EQ(face.getPixelAt(p.x, p.y).getAlpha(), 0) << scale;
        // The pixels diagonally next to the hole must be fully opaque, which pins its edges to the
        // exact pixel; the other two points are corners of the whole picture.
        for (auto p : { hole.getTopLeft() - juce::Point<int>(1, 1), hole.getBottomRight(), juce::Point<int>(0, 0),
                        juce::Point<int>(face.getWidth() - 1, face.getHeight() - 1) })
            EXPECT_EQ(face.getPixelAt(p.x, p.y).getAlpha(), 255) << scale;
    }
}

// Slides come in one size without a scale suffix: 1728 by 1152, which is the 576 by 384 face at
// scale 300.
TEST(ResourceCatalogue, TourSlidesAreFullWindowPictures)
{
    for (int i = 1; i <= 6; ++i)
    {
        const auto slide = decode("slide" + std::to_string(i) + "_png");
        EXPECT_EQ(slide.getWidth(), 1728) << i;
        EXPECT_EQ(slide.getHeight(), 1152) << i;
    }
}

TEST(ResourceCatalogue, JsonAndCurveResourcesParseAndIconsAreSvg)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String file(BinaryData::originalFilenames[i]);
        const auto bytes = resource(BinaryData::namedResourceList[i]);
        ASSERT_GT(bytes.getSize(), 0u) << file;
        const auto* text = static_cast<const char*>(bytes.getData());

        if (file.endsWith(".json") || file.endsWith(".lfo"))
        {
            // The last argument turns exceptions off: malformed text yields a discarded value,
            // which is not an object, so the check fails with the file's name and the loop goes
            // on.
            const auto parsed = nlohmann::json::parse(text, text + bytes.getSize(), nullptr, false);
            EXPECT_TRUE(parsed.is_object()) << file;
        }
        else if (file.endsWith(".svg"))
        {
            // The length is passed along because the copied bytes carry no guarantee of a
            // terminating zero.
            const auto xml = juce::parseXML(juce::String::createStringFromData(text, (int) bytes.getSize()));
            ASSERT_NE(xml, nullptr) << file;
            EXPECT_TRUE(xml->hasTagName("svg")) << file;
            EXPECT_NE(juce::Drawable::createFromSVG(*xml), nullptr) << file;
        }
    }
}

// Compares the points by index, so their order counts as well as their values. Exact comparison of
// doubles works because the same decimal text reads as the same double.
TEST(ResourceCatalogue, CurveShapesHoldTheirPoints)
{
    struct Shape
    {
        const char* name;
        std::vector<std::pair<double, double>> points;
    };
    // The square has two points at x = 0.5, first y = 1 and then y = 0; that order makes the
    // vertical drop.
    const Shape shapes[] = {
        { "triangle_lfo", { { 0, 0 }, { 0.5, 1 }, { 1, 0 } } },
        { "square_lfo", { { 0, 1 }, { 0.5, 1 }, { 0.5, 0 }, { 1, 0 } } },
        { "ramp_up_lfo", { { 0, 0 }, { 1, 1 } } },
        { "ramp_down_lfo", { { 0, 1 }, { 1, 0 } } },
    };

    for (const auto& shape : shapes)
    {
        const auto bytes = resource(shape.name);
        const auto* text = static_cast<const char*>(bytes.getData());
        const auto doc = nlohmann::json::parse(text, text + bytes.getSize());
        ASSERT_EQ(doc["points"].size(), shape.points.size()) << shape.name;
        // There is one curve entry for each point, the last point included, and the loop below
        // expects 0 for each.
        EXPECT_EQ(doc["curves"].size(), shape.points.size()) << shape.name;
        EXPECT_EQ(doc["phase_left"], 0.0);
        EXPECT_EQ(doc["phase_right"], 0.0);
        for (size_t i = 0; i < shape.points.size(); ++i)
        {
            EXPECT_EQ(doc["points"][i]["x"].get<double>(), shape.points[i].first) << shape.name;
            EXPECT_EQ(doc["points"][i]["y"].get<double>(), shape.points[i].second) << shape.name;
            EXPECT_EQ(doc["curves"][i]["curve"].get<double>(), 0.0);
        }
    }

    const auto bytes = resource("sine_lfo");
    const auto* text = static_cast<const char*>(bytes.getData());
    const auto sine = nlohmann::json::parse(text, text + bytes.getSize());
    // Sixteen steps and the closing point. The heights checked fit 0.5 + 0.5 * sin(2 * pi * i /
    // 16): i = 1 gives 0.691342, i = 4 the peak of 1, and i = 16 is back at 0.5.
    ASSERT_EQ(sine["points"].size(), 17u);
    EXPECT_EQ(sine["points"][4]["y"].get<double>(), 1.0);
    EXPECT_EQ(sine["points"][1]["y"].get<double>(), 0.691342);
    EXPECT_EQ(sine["points"][16]["x"].get<double>(), 1.0);
    EXPECT_EQ(sine["points"][16]["y"].get<double>(), 0.5);
}

// Recomputes the name hash to show that no two names share one, then tries names that differ
// slightly from real ones, which must not be found.
TEST(ResourceCatalogue, HashLookupFindsEveryNameAndRejectsNearMisses)
{
    std::set<std::string> names;
    std::set<juce::uint32> hashes;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const std::string name = BinaryData::namedResourceList[i];
        names.insert(name);
        juce::uint32 h = 0;
        // Each step multiplies by 31 and adds the character, wrapping at 32 bits: "ab" gives 97 *
        // 31 + 98 = 3105. Going through signed char gives the same result whether or not plain
        // char is signed on the platform.
        for (char c : name)
            h = h * 31 + static_cast<juce::uint32>(static_cast<juce::int32>(static_cast<signed char>(c)));
        hashes.insert(h);

        int size = -1;
        EXPECT_NE(BinaryData::getNamedResource(name.c_str(), size), nullptr) << name;
        EXPECT_GT(size, 0) << name;
    }

    EXPECT_EQ(hashes.size(), names.size()); // the lookup compares hashes only

    // A candidate that happens to be a real name is skipped, as when changing the case of a first
    // character that is not a letter leaves the name as it was.
    auto expectMissing = [&](const std::string& candidate) {
        if (names.count(candidate) != 0)
            return;
        // Starting from -1 shows that a failed lookup writes 0 to the size itself.
        int size = -1;
        EXPECT_EQ(BinaryData::getNamedResource(candidate.c_str(), size), nullptr) << candidate;
        EXPECT_EQ(size, 0) << candidate;
    };

    // Four variants of each name: first letter in the other case, one character added at the end,
    // the last one cut, the first one cut.
    for (const auto& name : names)
    {
        auto capital = name;
        capital[0] = static_cast<char>(std::isupper(static_cast<unsigned char>(capital[0])) ? std::tolower(capital[0])
                                                                                            : std::toupper(capital[0]));
        expectMissing(capital);
        expectMissing(name + "_");
        expectMissing(name.substr(0, name.size() - 1));
        expectMissing(name.substr(1));
    }

    // A file name in place of a variable name, a wrong capital, a slide past the sixth and an
    // empty name.
    for (const char* candidate : { "knob_stripe_big100.png", "Knob_stripe_big100_png", "slide7_png", "" })
        expectMissing(candidate);

    // A null name is a permitted argument and is answered like an unknown one.
    int size = -1;
    EXPECT_EQ(BinaryData::getNamedResource(nullptr, size), nullptr);
    EXPECT_EQ(size, 0);

    size = -1;
    const char* big = BinaryData::getNamedResource("knob_stripe_big100_png", size);
    ASSERT_NE(big, nullptr);
    // Compares addresses: the lookup must hand out the embedded array itself, not a copy.
    EXPECT_EQ(big, BinaryData::knob_stripe_big100_png);
    EXPECT_EQ(size, BinaryData::knob_stripe_big100_pngSize);

    // Asked only when that preset is present. The underscore could stand for a space or a dot, so
    // the original name has to come from the stored list.
    if (names.count("Dotted_Madness_json") != 0)
        EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename("Dotted_Madness_json"), "Dotted Madness.json");
}
