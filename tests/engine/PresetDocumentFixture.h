/*
 * Builds and moves whole processor states for the preset tests, either as a JSON document or as
 * the bytes a host would store. The custom document starts from a fresh processor's own output and
 * overwrites chosen values, so it stays complete without listing each key. Tests load one variant,
 * try to load another and compare the documents before and after.
 */
#pragma once

#include "DocumentComparison.h"
#include "ProcessorFixture.h"
#include <vector>

namespace kvn::test
{
inline json documentOf(QuorvaneAudioProcessor& processor)
{
    json document;
    processor.apvtsToJson(document);
    return document;
}

inline std::vector<std::uint8_t> hostState(QuorvaneAudioProcessor& processor)
{
    // The block is local, so its bytes are copied into the returned vector before it goes away.
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    const auto* bytes = static_cast<const std::uint8_t*>(block.getData());
    return { bytes, bytes + block.getSize() };
}

inline void setHostState(QuorvaneAudioProcessor& processor, const std::vector<std::uint8_t>& bytes)
{
    processor.setStateInformation(bytes.data(), (int) bytes.size());
}

// A document that differs from a fresh processor's in every kind of state: parameters, the three
// trees, four edited curves (one with a surplus bend) and routings (one to an unknown
// destination). `variant` shifts the values so that two such documents differ everywhere.
inline json customDocument(int variant = 0)
{
    // A fresh processor's document never changes; build one processor for all calls.
    static const json freshDocument = []
    {
        QuorvaneAudioProcessor fresh;
        return documentOf(fresh);
    }();
    // A copy, so edits never reach the shared static document. It still carries the date of the
    // first call.
    auto document = freshDocument;
    const double shift = 0.01 * variant;

    auto& parameters = document["audio_params"];
    parameters["dry_wet"] = 0.75 - shift;
    // Variant 0 gives 1234.5, variant 1 gives 1334.5 and variant 2 gives 1434.5.
    parameters["fil1_freq"] = 1234.5 + 100 * variant;
    parameters["fil1_res"] = 0.6 + shift;
    parameters["fil1_vol"] = -6.0 - variant;
    parameters["fil2_freq"] = 800.0 + 10 * variant;
    parameters["fil2_formant"] = 0.4 + shift;
    parameters["fil2_pan"] = -0.3 - shift;
    parameters["fil2_drive"] = 0.2 + shift;
    parameters["mseg1_rate"] = 3.0 + variant;
    parameters["mseg2_beat"] = 11.0 + variant;
    parameters["mseg3_smooth"] = 20.0 + variant;
    parameters["mseg4_grid_x"] = 16.0 - variant;
    parameters["mseg4_scale"] = 1.5 - shift;

    auto& misc = document["non_audio"]["misc"];
    misc["routing"] = 1.0;
    // The remainder keeps this at 3 or 4, however large the variant is.
    misc["mseg_selected"] = 3.0 + variant % 2;
    misc["mseg1_timemode"] = 10.0;
    misc["mseg2_run"] = 20.0;
    misc["mseg3_bi"] = 1.0;
    misc["mseg3_run"] = 30.0 + 10 * (variant % 2);
    misc["mseg4_brush"] = 40.0 + 10 * (variant % 2);
    auto& strings = document["non_audio"]["string"];
    strings["preset_name"] = "Round Trip " + std::to_string(variant);
    strings["preset_author"] = "Tester";
    // UTF-8 bytes of two characters outside ASCII, one of them beyond Latin-1, so a loader that
    // mixes up encodings changes the text.
    strings["preset_comment"] = "Zw\xc3\xb6lf \xe2\x9c\x93";
    strings["preset_category"] = "Lead";
    auto& filters = document["non_audio"]["filter"];
    filters["fil1_type"] = variant % 2 == 0 ? 220.0 : 50.0;
    filters["fil2_type"] = 200.0;

    // A curve has one bend between each two neighbouring points; the second has four points and
    // four bends, which makes the last one surplus. Its two points at x = 0.5 form a vertical
    // step.
    document["mseg_data"] = json::array({
        curveDocument({ { 0, 0.1 + shift }, { 0.25, 0.9 }, { 1, 0.3 } }, { 0.5, -0.25 }, 0.1, 0.4),
        curveDocument({ { 0, 1 }, { 0.5, 1 }, { 0.5, 0 }, { 1, 0.2 + shift } }, { 0, 0, 0.125, 0 }, 0.25, 0.75),
        curveDocument({ { 0, 0 }, { 0.4, 0.7 - shift }, { 0.6, 0.2 }, { 1, 1 } }, { -0.75, 0.3, 0 }, 0.5, 0.5),
        curveDocument({ { 0, 0.5 }, { 1, 0.5 - shift } }, { 1.0 }, 0.0, 0.9),
    });

    // Amounts are held as floats, so those that are not exact in binary are rounded to float
    // first. A plain 0.3 would come back as 0.30000001192092896 and differ from the document.
    document["modulation"] = json::array({
        routing(100, 2100, (double) (float) (0.5 + shift)),
        routing(200, 2900, -0.25),
        routing(500, 3010, 1.0),
        routing(300, 9999, (double) 0.3f),
    });
    return document;
}

} // namespace kvn::test
