/*
 * Brings a processor into one of five repeatable settings. applyPatch chooses the case and writes
 * parameters, tree properties, curve shapes and routings, mostly through the small helpers above
 * it. What a case does not set keeps the processor's current value, so the result depends on
 * starting from a fresh one. A new patch needs an enumerator, an entry in the array, a name and a
 * case.
 */
#pragma once

// The fixed patches the DSP is timed and checked on: a single ladder, the default patch, and
// the three designs of a slot under running curves. Shared by the DSP benchmark and by the
// test that compares renders with stored references.

#include "engine/PluginProcessor.h"
#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace kvn::patches
{
enum class DspPatch
{
    oneLadder,
    defaultPatch,
    twoLaddersDriveCurves,
    twoFormants,
    twoCombs
};

// The size is written by hand. Raising it without adding an entry would leave a zero element,
// which equals oneLadder, so that patch would appear twice.
inline constexpr std::array<DspPatch, 5> allPatches { DspPatch::oneLadder, DspPatch::defaultPatch,
                                                      DspPatch::twoLaddersDriveCurves, DspPatch::twoFormants,
                                                      DspPatch::twoCombs };

// The names are distinct, so they can tell the patches apart in output; the empty string is
// reached only by a value outside the enumerators.
inline const char* patchName(DspPatch patch)
{
    switch (patch)
    {
        case DspPatch::oneLadder: return "OneLadder";
        case DspPatch::defaultPatch: return "DefaultPatch";
        case DspPatch::twoLaddersDriveCurves: return "TwoLaddersDriveCurves";
        case DspPatch::twoFormants: return "TwoFormants";
        case DspPatch::twoCombs: return "TwoCombs";
    }
    return "";
}

// Takes the value in the parameter's own range, such as 1000 for fil1_freq, and converts it to the
// 0 to 1 range that setValueNotifyingHost expects. The id must exist, as getParameter returns null
// for an unknown one.
inline void setPlain(QuorvaneAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter(id);
    jassert(parameter != nullptr);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// Curve `curve` (0..3) runs freely at `rateHz` through a shape of a few bent segments, with the
// right channel a little behind the left, so that the two channels' settings differ.
inline void runCurve(QuorvaneAudioProcessor& processor, int curve, float rateHz)
{
    // Curves count from 0 here but from 1 in the property names: curve 0 gives "mseg1_".
    const auto prefix = "mseg" + juce::String(curve + 1) + "_";
    processor.miscTree.setProperty(prefix + "timemode", 10, nullptr);
    processor.miscTree.setProperty(prefix + "run", 20, nullptr);
    setPlain(processor, prefix + "rate", rateHz);

    // Four points make three segments, hence three bend values. The first and last y are both 0.1,
    // so the shape joins up when it repeats. The right phase grows with the curve, from 0.125 for
    // curve 0 to 0.5 for curve 3.
    const nlohmann::json document {
        { "points", { { { "x", 0.0 }, { "y", 0.1 } }, { { "x", 0.3 }, { "y", 1.0 } }, { { "x", 0.55 }, { "y", 0.4 } },
                      { { "x", 1.0 }, { "y", 0.1 } } } },
        { "curves", { { { "curve", 0.3 } }, { { "curve", -0.2 } }, { { "curve", 0.0 } } } },
        { "phase_left", 0.0 },
        { "phase_right", 0.125 * (curve + 1) },
    };
    processor.msegData[curve].fromJson(document);
}

inline void route(QuorvaneAudioProcessor& processor, int curve, ModDestination destination, float amount)
{
    // Relies on the numeric values of ModSource: curve 0 becomes 100 and curve 3 becomes 400.
    processor.modulationData.createModulation(static_cast<ModSource>((curve + 1) * 100), destination, amount);
}

// Sets a fresh processor to the patch; call before prepareToPlay.
inline void applyPatch(QuorvaneAudioProcessor& processor, DspPatch patch)
{
    auto& filter = processor.filterTree;
    switch (patch)
    {
        case DspPatch::defaultPatch: break;

        case DspPatch::oneLadder:
            setPlain(processor, "fil1_freq", 1000.0f);
            setPlain(processor, "fil1_res", 0.3f);
            // Switches the second slot off, so the first is measured alone.
            setPlain(processor, "fil2_enabled", 0.0f);
            break;

        case DspPatch::twoLaddersDriveCurves:
            processor.miscTree.setProperty("routing", 1, nullptr);
            filter.setProperty("fil2_type", 50, nullptr);
            setPlain(processor, "fil1_freq", 800.0f);
            setPlain(processor, "fil2_freq", 2500.0f);
            setPlain(processor, "fil1_res", 0.4f);
            setPlain(processor, "fil2_res", 0.3f);
            setPlain(processor, "fil1_drive", 0.5f);
            setPlain(processor, "fil2_drive", 0.7f);
            // The rates come out at 0.7, 1.6, 2.5 and 3.4 Hz, so the four curves drift against
            // each other instead of moving in step.
            for (int curve = 0; curve < 4; ++curve)
                runCurve(processor, curve, 0.7f + 0.9f * (float) curve);
            route(processor, 0, ModDestination::Filter1Freq, 0.3f);
            route(processor, 1, ModDestination::Filter2Freq, -0.25f);
            route(processor, 2, ModDestination::Filter1Res, 0.3f);
            route(processor, 3, ModDestination::Filter2Res, 0.4f);
            break;

        case DspPatch::twoFormants:
            filter.setProperty("fil1_type", 200, nullptr);
            filter.setProperty("fil2_type", 200, nullptr);
            setPlain(processor, "fil1_formant", 0.2f);
            setPlain(processor, "fil2_formant", 0.6f);
            // The formant filter lets little through between its peaks.
            setPlain(processor, "fil1_vol", 12.0f);
            setPlain(processor, "fil2_vol", 12.0f);
            runCurve(processor, 0, 1.3f);
            // One curve drives both slots with opposite signs, so the two formant settings move in
            // opposite directions.
            route(processor, 0, ModDestination::Filter1Formant, 0.6f);
            route(processor, 0, ModDestination::Filter2Formant, -0.4f);
            break;

        case DspPatch::twoCombs:
            filter.setProperty("fil1_type", 220, nullptr);
            filter.setProperty("fil2_type", 230, nullptr);
            setPlain(processor, "fil1_freq", 180.0f);
            setPlain(processor, "fil2_freq", 650.0f);
            setPlain(processor, "fil1_res", 0.5f);
            setPlain(processor, "fil2_res", 0.4f);
            setPlain(processor, "fil1_vol", -6.0f);
            runCurve(processor, 0, 1.1f);
            // Both resonances follow the same curve in the same direction, by different amounts.
            route(processor, 0, ModDestination::Filter1Res, 0.4f);
            route(processor, 0, ModDestination::Filter2Res, 0.5f);
            break;
    }
}
} // namespace kvn::patches
