// Every factory preset rendered through the built bundle by the offline host: 8 bars of the host's
// drum loop at 120 bpm with the transport playing, the preset loaded as the host state.

#include "OfflineHostRunner.h"
#include "WavBytes.h"

#include "presets/PresetManager.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>
#include <limits>
#include <map>

namespace kvn::e2e
{
namespace
{
constexpr double bpm = 120.0;
constexpr int bars = 8;
constexpr int windowsPerBeat = 4;
// Levels of the left and right signal and of their first differences (the treble) per sixteenth.
constexpr int featuresPerWindow = 4;
// Envelopes closer than this (mean difference in dB) count as the same.
constexpr double repetitionLimitDb = 1.0;

struct Render
{
    std::vector<float> left, right;
    double sampleRate = 0.0;
};

Render readFloatWav(const std::string& bytes)
{
    const auto wav = decodeWav(bytes);
    Render render;
    const int channels = wav.audio.getNumChannels();
    if (channels == 0)
        return render;
    const int frames = wav.audio.getNumSamples();
    const float* left = wav.audio.getReadPointer(0);
    const float* right = wav.audio.getReadPointer(channels > 1 ? 1 : 0);
    render.left.assign(left, left + frames);
    render.right.assign(right, right + frames);
    render.sampleRate = wav.sampleRate;
    return render;
}

double rms(const std::vector<float>& left, const std::vector<float>& right)
{
    double sum = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
        sum += double(left[i]) * left[i] + double(right[i]) * right[i];
    return std::sqrt(sum / double(2 * std::max<size_t>(left.size(), 1)));
}

double decibels(double power)
{
    return 10.0 * std::log10(power + 1.0e-12);
}

std::vector<double> envelope(const Render& render)
{
    const auto window = static_cast<size_t>(render.sampleRate * 60.0 / bpm / windowsPerBeat);
    std::vector<double> features;
    for (size_t start = 0; window > 0 && start + window <= render.left.size(); start += window)
        for (const auto* channel : { &render.left, &render.right })
        {
            double level = 0.0, treble = 0.0;
            for (size_t i = start; i < start + window; ++i)
            {
                const double x = (*channel)[i];
                const double step = x - (i > 0 ? (*channel)[i - 1] : 0.0);
                level += x * x;
                treble += step * step;
            }
            features.push_back(decibels(level / double(window)));
            features.push_back(decibels(treble / double(window)));
        }
    return features;
}

// How far the envelope is from repeating itself after `beats` beats, in dB (mean difference).
// The first beat is left out: the filters settle there.
double repetitionError(const std::vector<double>& features, int beats)
{
    const size_t windows = features.size() / featuresPerWindow;
    const size_t lag = size_t(beats) * windowsPerBeat;
    double sum = 0.0;
    size_t count = 0;
    for (size_t w = windowsPerBeat; w + lag < windows; ++w)
        for (size_t k = 0; k < featuresPerWindow; ++k, ++count)
            sum += std::abs(features[w * featuresPerWindow + k] - features[(w + lag) * featuresPerWindow + k]);
    return count > 0 ? sum / double(count) : std::numeric_limits<double>::infinity();
}

double meanDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min(a.size(), b.size());
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += std::abs(a[i] - b[i]);
    return n > 0 ? sum / double(n) : 0.0;
}

// How much the preset's own gain and brightness change over time, in dB: the spread of the
// output envelope minus the input envelope around its mean.
double movement(const std::vector<double>& output, const std::vector<double>& input)
{
    const size_t n = std::min(output.size(), input.size());
    double mean[featuresPerWindow] {};
    for (size_t i = 0; i < n; ++i)
        mean[i % featuresPerWindow] += (output[i] - input[i]) * featuresPerWindow / double(n);
    double spread = 0.0;
    for (size_t i = 0; i < n; ++i)
        spread += std::abs(output[i] - input[i] - mean[i % featuresPerWindow]) / double(n);
    return spread;
}

struct Measured
{
    std::string error;
    bool finite = true;
    double levelDb = 0.0;
    double peak = 0.0;
    int periodBeats = 0;
    double periodError = 0.0;
    double movementDb = 0.0;
    std::vector<double> features;
};

class FactoryPresetRenders : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempDir>();
        const auto input = render({ "--set", "dry_wet=norm:0" }, "input.wav");
        ASSERT_FALSE(input.left.empty()) << "the dry render failed";
        inputRms = rms(input.left, input.right);
        inputFeatures = envelope(input);

        for (const auto& entry : FactoryPresetData::embedded().entries)
            results[entry.name] = measure(entry);
    }

    static void TearDownTestSuite()
    {
        folder.reset();
        results.clear();
    }

    static Render render(std::vector<std::string> options, const std::string& wavName)
    {
        std::vector<std::string> arguments { "render", bundlePath(), "--signal", "drums", "--bpm", "120", "--playing", "1",
                                             "--seconds", std::to_string(bars * 4 * 60.0 / bpm), "--bits", "32",
                                             "--out", folder->file(wavName) };
        arguments.insert(arguments.end(), options.begin(), options.end());
        const auto run = runOfflineHost(arguments);
        if (run.exitCode != 0)
            return {};
        return readFloatWav(folder->read(wavName));
    }

    static Measured measure(const FactoryPresetData::Entry& entry)
    {
        Measured measured;
        if (entry.data == nullptr)
        {
            measured.error = "the preset is not embedded";
            return measured;
        }
        const auto document = nlohmann::json::parse(std::string(entry.data, size_t(entry.size)));
        const auto state = nlohmann::json::to_bson(document);
        folder->write(entry.name + ".state", std::string(state.begin(), state.end()));
        const auto output = render({ "--load-state", folder->file(entry.name + ".state") }, entry.name + ".wav");
        if (output.left.empty())
        {
            measured.error = "the render failed";
            return measured;
        }

        for (size_t i = 0; i < output.left.size(); ++i)
        {
            measured.finite = measured.finite && std::isfinite(output.left[i]) && std::isfinite(output.right[i]);
            measured.peak = std::max({ measured.peak, double(std::abs(output.left[i])), double(std::abs(output.right[i])) });
        }
        measured.levelDb = 20.0 * std::log10(rms(output.left, output.right) / inputRms);
        measured.features = envelope(output);
        measured.movementDb = movement(measured.features, inputFeatures);
        // The whole number of beats after which the envelope repeats best.
        measured.periodError = std::numeric_limits<double>::infinity();
        for (int beats = 1; beats <= 16; ++beats)
        {
            const auto error = repetitionError(measured.features, beats);
            if (error < measured.periodError - 1.0e-9)
            {
                measured.periodBeats = beats;
                measured.periodError = error;
            }
        }
        return measured;
    }

    static std::unique_ptr<TempDir> folder;
    static double inputRms;
    static std::vector<double> inputFeatures;
    static std::map<std::string, Measured> results;
};

std::unique_ptr<TempDir> FactoryPresetRenders::folder;
double FactoryPresetRenders::inputRms = 0.0;
std::vector<double> FactoryPresetRenders::inputFeatures;
std::map<std::string, Measured> FactoryPresetRenders::results;

// One test for all presets: each is compared with every other, so all of them are rendered once
// for the whole suite rather than once per preset.
TEST_F(FactoryPresetRenders, EachSoundsLikeAFinishedPreset)
{
    ASSERT_EQ(results.size(), FactoryPresetData::embedded().entries.size());
    for (const auto& [name, measured] : results)
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(measured.error, "");
        std::cout << name.substr(0, name.size() - 5) << ": level " << measured.levelDb << " dB, peak " << measured.peak
                  << ", repeats every " << measured.periodBeats << " beats (" << measured.periodError
                  << " dB), movement " << measured.movementDb << " dB\n";

        EXPECT_TRUE(measured.finite);
        EXPECT_GT(measured.peak, 0.01) << "silent";
        EXPECT_LT(std::abs(measured.levelDb), 6.0) << "the level is too far from the input's";
        // The drum loop repeats every bar; the preset's movement must fit a whole number of beats
        // (at most four bars, so that it repeats twice in the render).
        EXPECT_LT(measured.periodError, repetitionLimitDb) << "the output does not repeat with the tempo";
        EXPECT_GT(measured.movementDb, 1.0) << "the preset does not move";

        for (const auto& [other, otherMeasured] : results)
            if (other != name && otherMeasured.error.empty())
                EXPECT_GT(meanDifference(measured.features, otherMeasured.features), repetitionLimitDb)
                    << "sounds like " << other;
    }
}
} // namespace
} // namespace kvn::e2e
