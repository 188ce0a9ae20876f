/*
 * Presets are written, read back and refused here, through four entrances: a JSON object, raw
 * text, a file and the host's binary state. Most tests take the document of a processor, load
 * something, and compare it with the document written afterwards, so a change in any stored field
 * shows up. A refused load must leave that document equal and add exactly one notice. Setup loads
 * can be followed by clearing the notices, so that only the load under test is counted.
 */
#include "PresetDocumentFixture.h"
#include "toolkit/OddFiles.h"
#include "toolkit/TemporaryHome.h"
#include <cmath>
#include <functional>
#include <limits>

using namespace kvn;
using namespace kvn::test;

namespace
{
// A prepared processor whose notices are collected instead of shown.
struct PresetReader : PreparedProcessor
{
    // The callback holds this object's address, so a reader has to stay where it was built; the
    // tests create it as a local and never copy or move it.
    PresetReader()
    {
        processor.presetDocument.notifyUser = [this](const PresetDocument::Notice& notice)
        { notices.push_back(notice); };
    }

    std::vector<PresetDocument::Notice> notices;
};

std::string text(const json& document)
{
    return document.dump();
}

void loadText(QuorvaneAudioProcessor& processor, const std::string& content)
{
    // The size is passed explicitly, so zero bytes inside the content reach the loader instead of
    // ending the string here.
    processor.loadStateFromBinaryData(content.data(), content.size());
}

float plainValue(QuorvaneAudioProcessor& processor, const char* id)
{
    // This is the value in the parameter's own units, not the normalised 0 to 1. An unknown id
    // yields a null pointer, so callers must pass an existing one.
    return processor.apvts.getRawParameterValue(id)->load();
}
} // namespace

TEST(PresetDocument, FreshProcessorWritesTheDefaultDocument)
{
    QuorvaneAudioProcessor processor;
    // An old date in the tree tells the two apart: if the writer copied the property, the document
    // would show 2001.
    processor.stringTree.setProperty("preset_date", "2001-02-03 04:05", nullptr);
    // Taken on both sides of the write, because the minute may change in between; the document's
    // date must match one of the two.
    const auto before = juce::Time::getCurrentTime().formatted("%Y-%m-%d %H:%M").toStdString();
    const auto document = documentOf(processor);
    const auto after = juce::Time::getCurrentTime().formatted("%Y-%m-%d %H:%M").toStdString();

    EXPECT_EQ(document.size(), 5u);
    EXPECT_EQ(document["version"], json::parse(R"({"major":1,"minor":0,"patch":2,"preset_version":1})"));

    const auto& parameters = document["audio_params"];
    EXPECT_EQ(parameters.size(), 44u);
    // The JSON library treats 20 and 20.0 as equal, so the comparison below cannot tell an integer
    // from a double. The type needs its own check.
    EXPECT_TRUE(parameters["fil2_freq"].is_number_float());
    EXPECT_EQ(parameters["fil2_freq"], 20.0);
    EXPECT_EQ(parameters["fil1_freq"], 20000.0);
    EXPECT_EQ(parameters["mseg1_beat"], 7.0);
    EXPECT_EQ(parameters["enabled"], 1.0);
    EXPECT_EQ(parameters["fil1_vol"], 0.0);

    const auto& nonAudio = document["non_audio"];
    EXPECT_EQ(nonAudio.size(), 3u);
    EXPECT_EQ(nonAudio["misc"].size(), 18u);
    EXPECT_TRUE(nonAudio["misc"]["routing"].is_number_float());
    EXPECT_EQ(nonAudio["misc"]["routing"], 2.0);
    EXPECT_EQ(nonAudio["misc"]["mseg4_brush"], 10.0);
    EXPECT_EQ(nonAudio["filter"], json::parse(R"({"fil1_type":10.0,"fil2_type":90.0})"));
    EXPECT_EQ(nonAudio["string"]["preset_name"], "INIT PATCH");
    EXPECT_EQ(nonAudio["string"]["preset_author"], "Sollumbra");
    EXPECT_EQ(nonAudio["string"]["preset_category"], "-");
    EXPECT_EQ(nonAudio["string"]["preset_comment"], "");
    // The document carries the time of writing; the tree keeps its own date.
    const auto date = nonAudio["string"]["preset_date"].get<std::string>();
    EXPECT_TRUE(date == before || date == after) << date;
    EXPECT_EQ(processor.stringTree["preset_date"].toString(), "2001-02-03 04:05");

    EXPECT_EQ(document["modulation"], json::array());
    ASSERT_EQ(document["mseg_data"].size(), 4u);
    // The default curve is a straight ramp from (0, 0) to (1, 1) with one unbent segment and both
    // phases at 0.
    for (const auto& curve : document["mseg_data"])
        EXPECT_EQ(curve, json::parse(R"({"curves":[{"curve":0.0}],"phase_left":0.0,"phase_right":0.0,)"
                                     R"("points":[{"x":0.0,"y":0.0},{"x":1.0,"y":1.0}]})"));
}

TEST(PresetDocument, WriterKeepsOtherKeysOfTheGivenObject)
{
    QuorvaneAudioProcessor processor;
    // The old version text must be replaced by an object while the foreign key survives: five
    // written keys plus the favourite make six.
    json document { { "favourite", true }, { "version", "old" } };
    processor.apvtsToJson(document);
    EXPECT_EQ(document["favourite"], true);
    EXPECT_EQ(document["version"]["preset_version"], 1);
    EXPECT_EQ(document.size(), 6u);
}

TEST(PresetDocument, ReaderAppliesEveryKindOfState)
{
    PresetReader reader;
    auto& processor = reader.processor;
    const auto document = customDocument();
    processor.jsonToApvts(document);

    EXPECT_TRUE(reader.notices.empty());
    // The round trip compares every stored field; the checks after it look at the live copies that
    // the audio side reads, which a correct document alone would not prove.
    expectSameDocument(document, documentOf(processor));
    EXPECT_NEAR(plainValue(processor, "fil1_freq"), 1234.5f, 0.01f);
    EXPECT_EQ(processor.routingMode.load(), 1);
    EXPECT_EQ(processor.filterTypes[0].load(), 220);
    EXPECT_EQ(processor.filterTypes[1].load(), 200);
    EXPECT_EQ(processor.msegs[1].runMode.load(), 20);
    EXPECT_TRUE(processor.modulationData.isBipolar[2]);
    EXPECT_EQ(processor.stringTree["preset_comment"].toString(), juce::String::fromUTF8("Zw\xc3\xb6lf \xe2\x9c\x93"));

    // Routings are stored as the routing list writes them and mirrored into active rows.
    EXPECT_EQ(processor.modulationData.routings[1], json::parse(R"({"amount":-0.25,"dst":2900,"src":200})"));
    ASSERT_EQ(processor.modMatrix.matrixRows.size(), 4u);
    EXPECT_TRUE(processor.modMatrix.matrixRows[0].active);
    EXPECT_FALSE(processor.modMatrix.matrixRows[3].active);
    EXPECT_EQ(processor.modMatrix.matrixRows[3].destination, (ModDestination) 9999);
    // Flags follow the sources in the routing list. MSEG4 drives nothing in this document, so only
    // its flag stays false.
    const bool inUse[4] = { true, true, true, false };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(processor.msegs[k].inUse.load(), inUse[k]) << k;
}

TEST(PresetDocument, NewerPresetVersionIsRefusedAndChangesNothing)
{
    PresetReader reader;
    auto& processor = reader.processor;
    // The starting state is variant 1, which differs from both the defaults and the incoming
    // variant 2, so a reset and a partial load would each be noticed.
    processor.jsonToApvts(customDocument(1));
    reader.notices.clear();
    const auto before = documentOf(processor);

    auto newer = customDocument(2);
    // Preset version 2 is above the supported 1, which causes the refusal; the other three numbers
    // only feed the 1.3.0 in the message.
    newer["version"] = { { "major", 1 }, { "minor", 3 }, { "patch", 0 }, { "preset_version", 2 } };
    processor.jsonToApvts(newer);

    expectSameDocument(before, documentOf(processor));
    ASSERT_EQ(reader.notices.size(), 1u);
    EXPECT_EQ(reader.notices[0].title, "Unsupported Version!");
    EXPECT_EQ(reader.notices[0].message,
              "The preset you're trying to load was created on Quorvane version 1.3.0, but you're running version "
              "1.0.2. Please download the latest version to load this preset.");
    EXPECT_EQ(reader.notices[0].button, "Ok");
}

TEST(PresetDocument, OnlyThePresetVersionDecides)
{
    PresetReader reader;
    auto document = customDocument();
    // Program version 9.0.0 is far newer, but preset version 1 is supported, so the document loads
    // without a notice.
    document["version"] = { { "major", 9 }, { "minor", 0 }, { "patch", 0 }, { "preset_version", 1 } };
    reader.processor.jsonToApvts(document);
    EXPECT_TRUE(reader.notices.empty());
    EXPECT_NEAR(plainValue(reader.processor, "fil1_freq"), 1234.5f, 0.01f);
}

TEST(PresetDocument, ParameterValuesAreClampedAndSnappedByTheirRange)
{
    struct Case { const char* id; double stored; float expected; };
    // The rows cover both ends of a range and rounding to whole steps: 50000 is cut to 20000 and
    // -100 raised to -55, while 7.4 snaps down to 7 and 7.6 up to 8.
    const Case cases[] = {
        { "fil1_freq", 50000.0, 20000.0f }, { "fil2_freq", 3.0, 20.0f },   { "mseg1_beat", 7.4, 7.0f },
        { "mseg2_beat", 7.6, 8.0f },        { "fil1_vol", -100.0, -55.0f }, { "mseg3_grid_y", 30.0, 24.0f },
        { "enabled", 0.2, 0.0f },           { "mseg4_smooth", 12.3, 12.0f },
    };
    for (const auto& c : cases)
    {
        // A new reader for each case keeps one case's parameter change out of the next.
        PresetReader reader;
        auto document = documentOf(reader.processor);
        document["audio_params"][c.id] = c.stored;
        reader.processor.jsonToApvts(document);
        EXPECT_FLOAT_EQ(plainValue(reader.processor, c.id), c.expected) << c.id;
        // Writing again must give the corrected value, not the one that was stored in the loaded
        // document.
        EXPECT_FLOAT_EQ((float) documentOf(reader.processor)["audio_params"][c.id].get<double>(), c.expected) << c.id;
    }
}

TEST(PresetDocument, UnknownKeysCreateNothingAndNumbersBecomeFloatingPoint)
{
    PresetReader reader;
    auto& processor = reader.processor;
    auto document = documentOf(processor);
    // The value of an unknown parameter is not checked for its type: this text would make the
    // document malformed under a known id.
    document["audio_params"]["fil3_freq"] = "anything";
    document["non_audio"]["misc"]["mseg5_run"] = 20.0;
    document["non_audio"]["string"]["preset_mood"] = 3;
    document["non_audio"]["filter"]["fil2_type"] = 220.0;
    document["non_audio"]["colour"] = { { "fil1_type", 10 } };
    document["extra"] = json::array();
    processor.jsonToApvts(document);

    EXPECT_TRUE(reader.notices.empty());
    EXPECT_FALSE(processor.miscTree.hasProperty("mseg5_run"));
    EXPECT_FALSE(processor.stringTree.hasProperty("preset_mood"));
    EXPECT_EQ(processor.miscTree.getNumProperties(), 18);
    EXPECT_EQ(processor.apvts.getParameter("fil3_freq"), nullptr);
    EXPECT_EQ(processor.filterTypes[1].load(), 220);
    // The type matters as well as the value, since the writer takes its numbers from these trees
    // and the document holds floating-point numbers.
    EXPECT_TRUE(processor.filterTree["fil2_type"].isDouble());
    EXPECT_TRUE(processor.miscTree["routing"].isDouble());
    // A group the document lacks leaves its tree alone.
    document["non_audio"].erase("filter");
    // This edit shows that the load really ran: routing changes to 1 while the filter type stays
    // at 220.
    document["non_audio"]["misc"]["routing"] = 1.0;
    processor.jsonToApvts(document);
    EXPECT_EQ(processor.filterTypes[1].load(), 220);
    EXPECT_EQ(processor.routingMode.load(), 1);
}

TEST(PresetDocument, EmptyModulationClearsEveryRoutingAndInUseFlag)
{
    PresetReader reader;
    auto& processor = reader.processor;
    processor.jsonToApvts(customDocument());
    // The custom document leaves MSEG4 unused, so one routing is added to have all four flags set
    // before the clearing load.
    processor.modulationData.createModulation(ModSource::MSEG4, ModDestination::Filter1Res, 0.1f);
    for (auto& mseg : processor.msegs)
        ASSERT_TRUE(mseg.inUse.load());

    auto document = customDocument();
    document["modulation"] = json::array();
    processor.jsonToApvts(document);

    // An empty array is not equal to null in the JSON library, so the list must remain an array
    // even when nothing is left in it.
    EXPECT_EQ(processor.modulationData.routings, json::array());
    EXPECT_TRUE(processor.modMatrix.matrixRows.empty());
    for (auto& mseg : processor.msegs)
        EXPECT_FALSE(mseg.inUse.load());
}

TEST(PresetDocument, FreeRunningCurveRealignsItsRightPhaseAtTheNextBlock)
{
    PresetReader reader;
    auto& processor = reader.processor;
    // The custom document puts the second generator in run mode 20, which realigns; the third is
    // set to 30 below for contrast. Both get the same phases and positions, so only the mode can
    // explain a difference.
    auto document = customDocument();
    document["modulation"] = json::array(); // the generators stay still while unused
    document["non_audio"]["misc"]["mseg3_run"] = 30.0;
    document["mseg_data"][1]["phase_left"] = 0.1;
    document["mseg_data"][1]["phase_right"] = 0.4;
    document["mseg_data"][2]["phase_left"] = 0.1;
    document["mseg_data"][2]["phase_right"] = 0.4;
    processor.msegs[1].phase[0] = 0.9f;
    processor.msegs[1].phase[1] = 0.55f;
    processor.msegs[2].phase[0] = 0.9f;
    processor.msegs[2].phase[1] = 0.55f;

    processor.jsonToApvts(document);
    // The audio thread owns the positions: nothing moves before its next block.
    EXPECT_EQ(processor.msegs[1].phase[1], 0.55f);

    juce::AudioBuffer<float> buffer(2, reader.blockSize);
    buffer.clear();
    reader.process(buffer);
    EXPECT_FLOAT_EQ(processor.msegs[1].phase[0], 0.9f);
    // The right position becomes the left one plus the stored phase distance, wrapped into one
    // cycle: 0.9 + (0.4 - 0.1) = 1.2, which wraps to 0.2. The left position does not move.
    EXPECT_NEAR(processor.msegs[1].phase[1], 0.2f, 1e-6f);
    // Key trigger (run mode 30) keeps its right position.
    EXPECT_EQ(processor.msegs[2].phase[1], 0.55f);
}

TEST(PresetDocument, HostStateRoundTripRestoresTheStateAndClearsTheFilters)
{
    PresetReader first;
    first.processor.jsonToApvts(customDocument());
    const auto bytes = hostState(first.processor);
    ASSERT_FALSE(bytes.empty());
    // The host's bytes are the same document in BSON. The date is left out because the two are
    // written at different moments and the minute may change.
    EXPECT_EQ(withoutDate(json::from_bson(bytes)), withoutDate(documentOf(first.processor)));

    PresetReader second;
    auto& processor = second.processor;
    // A resonant comb keeps ringing after its input stops.
    processor.filterTree.setProperty("fil1_type", 220, nullptr);
    setParameter(processor, "fil1_res", 0.95f);
    setParameter(processor, "fil1_freq", 300.0f);
    juce::AudioBuffer<float> buffer(2, second.blockSize);
    double phase = 0.0;
    fillSine(buffer, 300.0, second.sampleRate, phase);
    second.process(buffer);
    // Silence goes in, so what comes out is the filter's stored energy. The check below proves
    // there is some; otherwise the final silence would prove nothing.
    buffer.clear();
    second.process(buffer);
    ASSERT_GT(buffer.getMagnitude(0, second.blockSize), 1e-3f);

    // The restored document also selects filter type 220, so the silence afterwards cannot come
    // from a change to another type; the filter memory itself has to be cleared.
    setHostState(processor, bytes);
    EXPECT_TRUE(second.notices.empty());
    expectSameDocument(documentOf(first.processor), documentOf(processor));
    // The type survives the binary form too: the filter type was set as an integer above and is a
    // double after the restore.
    EXPECT_TRUE(processor.miscTree["mseg_selected"].isDouble());
    EXPECT_TRUE(processor.filterTree["fil1_type"].isDouble());

    buffer.clear();
    second.process(buffer);
    EXPECT_LT(buffer.getMagnitude(0, second.blockSize), 1e-6f);
}

TEST(PresetDocument, TextLoaderReadsEveryEncodingAndStopsAtAZero)
{
    const auto document = text(customDocument());
    auto utf16 = [&](bool bigEndian)
    {
        // The byte-order mark comes first, FE FF for big endian and FF FE for little endian; it is
        // what tells the loader which order the following pairs have.
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
        const auto wide = juce::String::fromUTF8(document.data(), (int) document.size());
        for (auto* units = wide.toUTF16().getAddress(); *units != 0; ++units)
        {
            const auto unit = (std::uint16_t) *units;
            // Each 16-bit unit is split into two bytes. The letter Z, 0x005A, becomes 00 5A in big
            // endian and 5A 00 in little endian.
            const char hi = (char) (unit >> 8), lo = (char) (unit & 0xff);
            bytes += bigEndian ? std::string { hi, lo } : std::string { lo, hi };
        }
        return bytes;
    };
    struct Case { const char* name; std::string bytes; };
    // ASCII text in UTF-16 has a zero in every pair of bytes, so stopping at a zero only works
    // after decoding. In the last case the text behind the zero would be a syntax error if it were
    // read.
    const Case cases[] = {
        { "UTF-8", document },
        { "UTF-8 with byte-order mark", "\xef\xbb\xbf" + document },
        { "UTF-16 little endian", utf16(false) },
        { "UTF-16 big endian", utf16(true) },
        { "cut at the first zero", document + std::string(1, '\0') + "trailing garbage" },
    };
    for (const auto& c : cases)
    {
        PresetReader reader;
        loadText(reader.processor, c.bytes);
        EXPECT_TRUE(reader.notices.empty()) << c.name;
        expectSameDocument(customDocument(), documentOf(reader.processor));
    }
}

TEST(PresetDocument, FileLoaderReadsExistingFilesOnly)
{
    // This only picks an unused name; the folder is created by the next line.
    const auto folder = juce::File::createTempFile("quorvane-presets");
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("Round Trip.json");
    ASSERT_TRUE(file.replaceWithText(text(customDocument())));

    // A missing file, a folder, a relative path and an empty path all count as nothing to load: no
    // notice, no change.
    for (const juce::String path : { folder.getChildFile("missing.json").getFullPathName(), folder.getFullPathName(),
                                     juce::String("relative/Round Trip.json"), juce::String() })
    {
        PresetReader reader;
        const auto before = documentOf(reader.processor);
        reader.processor.loadStateFromLocation(path);
        EXPECT_TRUE(reader.notices.empty()) << path;
        expectSameDocument(before, documentOf(reader.processor));
    }

    PresetReader reader;
    reader.processor.loadStateFromLocation(file.getFullPathName());
    expectSameDocument(customDocument(), documentOf(reader.processor));

    // A name chosen in the dialog without the extension gets it; a cancelled dialog does nothing.
    PresetReader chooser;
    // An empty URL stands for the cancelled dialog, and the routings of the fresh processor stay
    // empty.
    chooser.processor.presetDocument.readChosenFile({});
    EXPECT_EQ(chooser.processor.modulationData.routings, json::array());
    chooser.processor.presetDocument.readChosenFile(juce::URL(folder.getChildFile("Round Trip")));
    expectSameDocument(customDocument(), documentOf(chooser.processor));
    EXPECT_TRUE(chooser.notices.empty());
    folder.deleteRecursively();
}

// The browser's loader reads a user preset only from a regular file below the preset limit:
// anything else at the path comes back at once and changes nothing, a file too large for a
// preset, or too deeply nested, is refused as malformed, and a link to a preset elsewhere loads it.
TEST(PresetDocument, FileLoaderReadsOnlyRegularFilesWithinTheLimit)
{
    using Status = SmallFileReader::Status;
    TemporaryHome home;
    const auto elsewhere = home.folder.getChildFile("elsewhere/Linked.json");
    elsewhere.getParentDirectory().createDirectory();
    const auto documentText = text(customDocument());
    ASSERT_TRUE(elsewhere.replaceWithText(documentText));
    // The brackets balance, so this is valid JSON of 200,000 bytes and only its depth can get it
    // refused.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');

    struct Case
    {
        std::string name;
        std::function<bool(const juce::File&)> make;
        Status status;
        // Zero here means the file was turned away before any content was read, which also holds
        // for the oversized file: its size decides, not a read up to the limit.
        size_t bytesRead;
        // A refused file produces a notice; an applied one replaces the state. Something that is
        // not a regular file does neither.
        bool refused, applied;
    };
    const auto odd = [&elsewhere](OddFile kind) { return oddFileMaker(kind, elsewhere); };
    const Case cases[] = {
        { nameOf(OddFile::fifo), odd(OddFile::fifo), Status::notRegularFile, 0, false, false },
        { nameOf(OddFile::linkToDevZero), odd(OddFile::linkToDevZero), Status::notRegularFile, 0, false, false },
        { nameOf(OddFile::directory), odd(OddFile::directory), Status::notRegularFile, 0, false, false },
        { nameOf(OddFile::hundredMegabytes), odd(OddFile::hundredMegabytes), Status::tooLarge, 0, true, false },
        { "nested 100,000 deep", [&deep](const juce::File& f) { return f.replaceWithData(deep.data(), deep.size()); },
          Status::read, deep.size(), true, false },
        { nameOf(OddFile::linkToFileElsewhere), odd(OddFile::linkToFileElsewhere), Status::read,
          (size_t) elsewhere.getSize(), false, true },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = home.folder.getChildFile("presets/case" + juce::String(index++) + ".json");
        ASSERT_TRUE(c.make(path));
        // Recorded before the load and compared afterwards, to show that reading leaves the entry
        // at the path as it was, link or not.
        const auto entry = entryAt(path);
        PresetReader reader;
        const auto before = documentOf(reader.processor);

        SmallFileReader::Result result;
        // Opening a FIFO without a writer can block for ever, so the read runs under a time limit
        // and a hang becomes a test failure.
        ASSERT_TRUE(finishes([&] { result = reader.processor.presetDocument.readFile(path.getFullPathName()); }));

        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.bytesRead, c.bytesRead);
        EXPECT_LT(result.bytesRead, SmallFileReader::presetDocumentLimit);
        ASSERT_EQ(reader.notices.size(), c.refused ? 1u : 0u);
        if (c.refused)
            EXPECT_EQ(reader.notices[0].title, "Invalid Preset!");
        expectSameDocument(c.applied ? customDocument() : before, documentOf(reader.processor));
        EXPECT_EQ(entryAt(path), entry);
    }
    EXPECT_EQ(elsewhere.loadFileAsString(), juce::String(documentText));
}

// Every malformed input leaves the whole state as it was and is reported once. The mutations sit
// late in the document's reading order, where a reader that applies as it goes would already
// have changed parameters, trees and curves.
TEST(PresetDocument, MalformedInputLeavesTheStateAsItWas)
{
    using Edit = std::function<void(json&)>;
    struct DocumentCase { const char* name; Edit edit; };
    // Each edit breaks one thing in an otherwise valid document. Values such as NaN and infinity
    // can be put into a JSON object in memory, though JSON text has no way to write them, so they
    // are tested here and not as bytes.
    const DocumentCase documentCases[] = {
        { "not an object", [](json& d) { d = json::array({ d }); } },
        { "no version", [](json& d) { d.erase("version"); } },
        { "no preset version", [](json& d) { d["version"].erase("preset_version"); } },
        { "preset version as text", [](json& d) { d["version"]["preset_version"] = "1"; } },
        { "newer version without its numbers", [](json& d) { d["version"] = { { "preset_version", 2 } }; } },
        { "no parameters", [](json& d) { d.erase("audio_params"); } },
        { "parameter as text", [](json& d) { d["audio_params"]["mseg4_rand"] = "on"; } },
        { "parameter not a number", [](json& d) { d["audio_params"]["mseg4_rand"] = std::nan(""); } },
        { "parameter infinite", [](json& d) { d["audio_params"]["fil1_freq"] = HUGE_VAL; } },
        { "parameter as switch", [](json& d) { d["audio_params"]["enabled"] = true; } },
        { "no settings", [](json& d) { d.erase("non_audio"); } },
        { "settings group not an object", [](json& d) { d["non_audio"]["filter"] = json::array(); } },
        { "setting as text", [](json& d) { d["non_audio"]["filter"]["fil2_type"] = "220"; } },
        { "setting beyond an integer", [](json& d) { d["non_audio"]["misc"]["routing"] = 1e12; } },
        { "name not text", [](json& d) { d["non_audio"]["string"]["preset_name"] = 7; } },
        { "no curves", [](json& d) { d.erase("mseg_data"); } },
        { "three curves", [](json& d) { d["mseg_data"].erase(3); } },
        { "curve without points", [](json& d) { d["mseg_data"][3].erase("points"); } },
        { "curve without bends", [](json& d) { d["mseg_data"][3].erase("curves"); } },
        { "point without y", [](json& d) { d["mseg_data"][3]["points"][1].erase("y"); } },
        { "point as text", [](json& d) { d["mseg_data"][3]["points"][1]["x"] = "1"; } },
        { "left phase only", [](json& d) { d["mseg_data"][3].erase("phase_right"); } },
        { "phase not a number", [](json& d) { d["mseg_data"][3]["phase_right"] = std::nan(""); } },
        { "no modulation", [](json& d) { d.erase("modulation"); } },
        { "modulation not a list", [](json& d) { d["modulation"] = json::object(); } },
        { "routing without src", [](json& d) { d["modulation"].back().erase("src"); } },
        { "routing without dst", [](json& d) { d["modulation"].back().erase("dst"); } },
        { "routing without amount", [](json& d) { d["modulation"].back().erase("amount"); } },
        { "routing not an object", [](json& d) { d["modulation"].push_back(100); } },
        { "amount beyond a float", [](json& d) { d["modulation"].back()["amount"] = 1e300; } },
        { "source as text", [](json& d) { d["modulation"].back()["src"] = "100"; } },
    };

    const auto incoming = customDocument(1);
    for (const auto& c : documentCases)
    {
        PresetReader reader;
        // The state is variant 2 and the incoming document variant 1, so a field applied before
        // the error was found would differ from the saved document.
        reader.processor.jsonToApvts(customDocument(2));
        reader.notices.clear();
        const auto before = documentOf(reader.processor);
        auto document = incoming;
        c.edit(document);
        reader.processor.jsonToApvts(document);

        expectSameDocument(before, documentOf(reader.processor));
        ASSERT_EQ(reader.notices.size(), 1u) << c.name;
        EXPECT_EQ(reader.notices[0].title, "Invalid Preset!") << c.name;
        EXPECT_EQ(reader.notices[0].button, "Ok") << c.name;
    }

    const auto bson = json::to_bson(incoming);
    // Documents nested a hundred thousand levels deep, each level one key and one sub-document.
    std::string deepBson;
    const int levels = 100000;
    // BSON stores its lengths as 32-bit integers with the lowest byte first.
    auto put32 = [&](std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            deepBson += (char) ((value >> (8 * i)) & 0xff);
    };
    for (int level = levels; level >= 1; --level)
    {
        // An empty document takes 5 bytes, a length and a terminator. Each level around it adds 8:
        // length 4, type 1, the key with its zero 2, terminator 1. One level gives 13 and all
        // 100,000 give 800,005.
        put32(5 + 8 * (std::uint32_t) level);
        // Type 3 marks an embedded document. The literal is split because the letter a is a hex
        // digit and would otherwise be taken into the escape.
        deepBson += std::string("\x03" "a", 2) + '\0';
    }
    put32(5);
    // All terminators come together at the end, one for the innermost document and one for each
    // level around it.
    deepBson += std::string((size_t) levels + 1, '\0');
    const auto jsonText = text(incoming);
    struct ByteCase { const char* name; bool hostState; std::string bytes; };
    // The flag picks the entrance. Valid content in the wrong form is refused as well: JSON text
    // is no host state, and BSON is no preset text. Extra bytes after a complete document also
    // count as malformed.
    const ByteCase byteCases[] = {
        { "BSON with a trailing byte", true, std::string(bson.begin(), bson.end()) + '\0' },
        { "BSON cut short", true, std::string(bson.begin(), bson.end() - 1) },
        { "BSON of two documents", true, std::string(bson.begin(), bson.end()) + std::string(bson.begin(), bson.end()) },
        { "JSON text as host state", true, jsonText },
        { "BSON nested deeper than any document", true, deepBson },
        { "text that is not JSON", false, "{\"version\": {" },
        { "JSON with trailing text", false, jsonText + " x" },
        { "JSON with a comment", false, "// preset\n" + jsonText },
        { "BSON as text", false, std::string(bson.begin(), bson.end()) },
        { "empty text", false, "" },
    };
    for (const auto& c : byteCases)
    {
        PresetReader reader;
        reader.processor.jsonToApvts(customDocument(2));
        reader.notices.clear();
        const auto before = documentOf(reader.processor);
        if (c.hostState)
            reader.processor.setStateInformation(c.bytes.data(), (int) c.bytes.size());
        else
            loadText(reader.processor, c.bytes);

        expectSameDocument(before, documentOf(reader.processor));
        ASSERT_EQ(reader.notices.size(), 1u) << c.name;
        // The title names the entrance: host data is reported as a state, text as a preset.
        EXPECT_EQ(reader.notices[0].title, c.hostState ? "Invalid State!" : "Invalid Preset!") << c.name;
    }

    // An empty host state is nothing to restore: silently nothing.
    PresetReader reader;
    // Both a null pointer and a valid pointer with size 0 count as empty, unlike empty preset
    // text, which is reported above.
    reader.processor.setStateInformation(nullptr, 0);
    reader.processor.setStateInformation(bson.data(), 0);
    EXPECT_TRUE(reader.notices.empty());
}
