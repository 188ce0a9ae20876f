// Every factory preset, auditioned as a musician would on program material at about -18 dBFS
// RMS and on a kick-heavy drum loop whose peaks reach about -5 dBFS, rendered through the built
// bundle by the offline host: its peaks stay below full scale on all of them, and its loudness
// within 4 dB of the program material's. Each clip is as long as the slowest curve of any preset,
// so that the loudness takes in every part of every preset's movement once.

#include "OfflineHostRunner.h"
#include "WavBytes.h"

#include "presets/PresetManager.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace kvn::e2e
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr double bpm = 120.0;
// Four bars: one cycle of a 16/4 curve, the slowest any preset runs.
constexpr double beats = 16.0;
constexpr double seconds = beats * 60.0 / bpm;
constexpr double materialRmsDb = -18.0;
constexpr double loudnessToleranceDb = 4.0;

// BS.1770 loudness: K-weighted mean square over 400 ms blocks (75 % overlap) with the absolute
// gate at -70 LUFS and the relative gate 10 LU below the mean of the blocks above it.
class Loudness
{
public:
    static double integrated(const juce::AudioBuffer<float>& audio)
    {
        std::vector<double> weighted[2];
        for (int channel = 0; channel < 2; ++channel)
            weighted[channel] = kWeighted(audio.getReadPointer(std::min(channel, audio.getNumChannels() - 1)),
                                          audio.getNumSamples());

        const int block = (int) (0.4 * sampleRate);
        const int hop = block / 4;
        std::vector<double> powers;
        for (int start = 0; start + block <= audio.getNumSamples(); start += hop)
        {
            double power = 0.0;
            for (const auto& channel : weighted)
                for (int i = start; i < start + block; ++i)
                    power += channel[(size_t) i] * channel[(size_t) i];
            powers.push_back(power / block);
        }

        const auto gatedMean = [&powers](double thresholdLufs) {
            double sum = 0.0;
            int count = 0;
            for (const double power : powers)
                if (lufs(power) > thresholdLufs)
                {
                    sum += power;
                    ++count;
                }
            return count > 0 ? sum / count : 0.0;
        };
        const double absolute = gatedMean(-70.0);
        return lufs(gatedMean(lufs(absolute) - 10.0));
    }

private:
    static double lufs(double power) { return -0.691 + 10.0 * std::log10(power + 1.0e-20); }

    // The two filters of the K weighting (a high shelf, then a high-pass), at 48 kHz.
    static std::vector<double> kWeighted(const float* samples, int numSamples)
    {
        struct Biquad
        {
            double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
            double run(double x)
            {
                const double y = b0 * x + z1;
                z1 = b1 * x - a1 * y + z2;
                z2 = b2 * x - a2 * y;
                return y;
            }
        };
        Biquad shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
        Biquad highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
        std::vector<double> out((size_t) numSamples);
        for (int i = 0; i < numSamples; ++i)
            out[(size_t) i] = highPass.run(shelf.run(samples[i]));
        return out;
    }
};

double rmsDb(const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += (double) audio.getSample(channel, i) * audio.getSample(channel, i);
    return 10.0 * std::log10(sum / (audio.getNumChannels() * audio.getNumSamples()) + 1.0e-20);
}

void scaleToRms(juce::AudioBuffer<float>& audio, double targetDb)
{
    audio.applyGain((float) std::pow(10.0, (targetDb - rmsDb(audio)) / 20.0));
}

// The soft limiting of a mastered track: at -14 dBFS RMS the loudest hits are rounded off, so
// that the crest factor comes down to a produced track's (about 12 dB).
void master(juce::AudioBuffer<float>& audio)
{
    scaleToRms(audio, -14.0);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample(channel, i, std::tanh(audio.getSample(channel, i)));
}

// The materials, each one clip of stereo audio on the tempo grid.
juce::AudioBuffer<float> pinkNoise()
{
    // Paul Kellet's economical filter: -3 dB per octave within 0.05 dB from 10 Hz up.
    juce::AudioBuffer<float> audio(2, (int) (seconds * sampleRate));
    juce::Random random(31);
    for (int channel = 0; channel < 2; ++channel)
    {
        double b[7] {};
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double white = random.nextFloat() * 2.0 - 1.0;
            b[0] = 0.99886 * b[0] + white * 0.0555179;
            b[1] = 0.99332 * b[1] + white * 0.0750759;
            b[2] = 0.96900 * b[2] + white * 0.1538520;
            b[3] = 0.86650 * b[3] + white * 0.3104856;
            b[4] = 0.55000 * b[4] + white * 0.5329522;
            b[5] = -0.7616 * b[5] - white * 0.0168980;
            const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
            b[6] = white * 0.115926;
            audio.setSample(channel, i, (float) pink);
        }
    }
    return audio;
}

juce::AudioBuffer<float> sineSweep()
{
    // 20 Hz to 20 kHz, the same time per octave.
    juce::AudioBuffer<float> audio(2, (int) (seconds * sampleRate));
    const double ratio = std::log(20000.0 / 20.0);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        const double phase = 2.0 * juce::MathConstants<double>::pi * 20.0 * seconds / ratio
                             * (std::exp(t / seconds * ratio) - 1.0);
        for (int channel = 0; channel < 2; ++channel)
            audio.setSample(channel, i, (float) std::sin(phase));
    }
    return audio;
}

// Drum hits on the beat grid: kick on 1 and 3, snare on 2 and 4, closed hats on every eighth.
void addDrums(juce::AudioBuffer<float>& audio, juce::Random& random)
{
    const double beat = 60.0 / bpm;
    for (int eighth = 0; eighth * beat / 2.0 < seconds; ++eighth)
    {
        const int start = (int) std::lround(eighth * beat / 2.0 * sampleRate);
        const int inBar = eighth % 8;
        for (int i = 0; start + i < audio.getNumSamples() && i < (int) (0.5 * sampleRate); ++i)
        {
            const double t = i / sampleRate;
            double value = 0.15 * std::exp(-t / 0.015) * (random.nextFloat() * 2.0 - 1.0);
            if (inBar == 0 || inBar == 4)
                value += std::exp(-t / 0.15)
                         * std::sin(2.0 * juce::MathConstants<double>::pi * (45.0 * t + 4.0 * (1.0 - std::exp(-t / 0.04))));
            else if (inBar == 2 || inBar == 6)
                value += std::exp(-t / 0.09)
                         * (0.5 * (random.nextFloat() * 2.0 - 1.0) + 0.3 * std::sin(2.0 * juce::MathConstants<double>::pi * 185.0 * t));
            for (int channel = 0; channel < 2; ++channel)
                audio.addSample(channel, start + i, (float) value);
        }
    }
}

juce::AudioBuffer<float> drums()
{
    juce::AudioBuffer<float> audio(2, (int) (seconds * sampleRate));
    audio.clear();
    juce::Random random(17);
    addDrums(audio, random);
    master(audio);
    return audio;
}

// An unmastered loop of a 60 Hz kick on every beat and hats on the eighths, its RMS at -19.5 dBFS
// and its peaks near -5 dBFS: the make-up gain a preset sets for a broad signal lifts these bass
// peaks and the kick's attack. Each kick starts at full swing, as a sample cut at its transient
// does, so its attack is a click that an open filter passes whole.
juce::AudioBuffer<float> kickHeavyDrums()
{
    juce::AudioBuffer<float> audio(2, (int) (seconds * sampleRate));
    audio.clear();
    juce::Random random(23);
    const double beat = 60.0 / bpm;
    for (int eighth = 0; eighth * beat / 2.0 < seconds; ++eighth)
    {
        const int start = (int) std::lround(eighth * beat / 2.0 * sampleRate);
        for (int i = 0; start + i < audio.getNumSamples() && i < (int) (beat * sampleRate); ++i)
        {
            const double t = i / sampleRate;
            double value = 0.14 * std::exp(-t / 0.01) * (random.nextFloat() * 2.0 - 1.0);
            if (eighth % 2 == 0)
                value += std::exp(-t / 0.08) * std::cos(juce::MathConstants<double>::twoPi * 60.0 * t);
            for (int channel = 0; channel < 2; ++channel)
                audio.addSample(channel, start + i, (float) value);
        }
    }
    return audio;
}

// Drums, a bass line, a sustained chord spread across the stereo field and a little air.
juce::AudioBuffer<float> fullMix()
{
    auto audio = drums();
    audio.applyGain(0.6f);
    const double twoPi = juce::MathConstants<double>::twoPi;
    const double bassNotes[] = { 55.0, 55.0, 65.41, 49.0 };
    const double chords[][3] = { { 220.0, 261.63, 329.63 }, { 196.0, 246.94, 293.66 } };
    juce::Random random(5);
    double bassPhase = 0.0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        const int bar = (int) (t / (4.0 * 60.0 / bpm));
        const double inEighth = std::fmod(t, 30.0 / bpm);
        bassPhase += bassNotes[bar % 4] / sampleRate;
        const double saw = 2.0 * (bassPhase - std::floor(bassPhase)) - 1.0;
        const double bass = 0.3 * saw * std::exp(-inEighth / 0.2);
        double chord[2] {};
        for (int k = 0; k < 3; ++k)
        {
            const double f = chords[(bar / 2) % 2][k];
            chord[0] += 0.06 * std::sin(twoPi * f * t) + 0.03 * std::sin(twoPi * 2.0 * f * 1.003 * t);
            chord[1] += 0.06 * std::sin(twoPi * f * 1.002 * t) + 0.03 * std::sin(twoPi * 3.0 * f * t);
        }
        const double air = 0.01 * (random.nextFloat() * 2.0 - 1.0);
        for (int channel = 0; channel < 2; ++channel)
            audio.addSample(channel, i, (float) (bass + chord[channel] + air));
    }
    master(audio);
    return audio;
}

double peakDb(const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        peak = std::max(peak, audio.getMagnitude(channel, 0, audio.getNumSamples()));
    return 20.0 * std::log10(peak + 1.0e-20);
}

void writeWav(const std::string& path, const juce::AudioBuffer<float>& audio)
{
    const juce::File file(path);
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer(juce::WavAudioFormat().createWriterFor(
        new juce::FileOutputStream(file), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    ASSERT_NE(writer, nullptr);
    writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

// The length of one cycle of each curve that moves something, in quarter notes: the cycle the
// curve's beat value names, a third shorter in triplet time and half as long again in the 2/3 time
// mode.
std::vector<double> routedCurveCycles(const nlohmann::json& document)
{
    static const double quarterNotes[] = { 64.0, 32.0, 16.0, 12.0, 8.0, 6.0, 4.0, 3.0,
                                           2.0,  1.5,  1.0,  0.75, 0.5, 0.375, 0.25, 0.125 };
    std::set<int> routedCurves;
    for (const auto& routing : document.at("modulation"))
        if (const int curve = routing.at("src").get<int>() / 100; curve >= 1 && curve <= 4)
            routedCurves.insert(curve);

    std::vector<double> cycles;
    for (const int curve : routedCurves)
    {
        const auto prefix = "mseg" + std::to_string(curve) + "_";
        const int beat = (int) document.at("audio_params").at(prefix + "beat").get<double>();
        const double timeMode = document.at("non_audio").at("misc").at(prefix + "timemode").get<double>();
        double cycle = beat >= 1 && beat <= 16 ? quarterNotes[beat - 1] : 1.0;
        if (timeMode == 40.0)
            cycle /= 1.5;
        else if (timeMode == 30.0)
            cycle *= 1.5;
        cycles.push_back(cycle);
    }
    return cycles;
}

struct Material
{
    const char* name;
    juce::AudioBuffer<float> (*make)();
    double rmsDb;
    // The kick loop is mostly one 60 Hz tone, which high-pass and comb designs are meant to thin
    // out: it is there for its peaks, and its loudness is only reported.
    bool keepsLoudness;
    // Renders with the material laid that many sixteenths later each on the tempo grid (the
    // transport starting that much into the bar): a kick lands wherever a preset's curves open
    // its filter or raise its volume. The peak is the highest of them, the loudness the first's.
    int placements;
};

const Material materials[] = {
    { "drums", drums, materialRmsDb, true, 1 },
    { "full mix", fullMix, materialRmsDb, true, 1 },
    { "pink noise", pinkNoise, materialRmsDb, true, 1 },
    { "sine sweep", sineSweep, materialRmsDb, true, 1 },
    { "kick-heavy drums", kickHeavyDrums, -19.5, false, 4 },
};

struct Level
{
    double loudnessChangeDb = 0.0;
    double peakDb = 0.0;
    bool rendered = false;
};

class FactoryPresetLevels : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempDir>();
        std::map<std::string, double> inputLoudness;
        for (const auto& material : materials)
        {
            auto audio = material.make();
            scaleToRms(audio, material.rmsDb);
            writeWav(folder->file(std::string(material.name) + ".wav"), audio);
            inputLoudness[material.name] = Loudness::integrated(audio);
            std::cout << material.name << ": " << juce::String(inputLoudness[material.name], 1) << " LUFS, peak "
                      << juce::String(peakDb(audio), 1) << " dBFS\n";
        }

        for (const auto& entry : FactoryPresetData::embedded().entries)
        {
            auto& byMaterial = levels[entry.name];
            for (const auto& material : materials)
                byMaterial[material.name] = Level {};
            if (entry.data == nullptr)
                continue;
            const auto document = nlohmann::json::parse(std::string(entry.data, size_t(entry.size)));
            const auto state = nlohmann::json::to_bson(document);
            folder->write("preset.state", std::string(state.begin(), state.end()));
            for (const auto& material : materials)
            {
                const auto input = folder->file(std::string(material.name) + ".wav");
                auto& level = byMaterial[material.name];
                level.rendered = true;
                level.peakDb = -std::numeric_limits<double>::infinity();
                for (int placement = 0; placement < material.placements; ++placement)
                {
                    const auto run = runOfflineHost({ "render", bundlePath(), "--in", input, "--bpm", "120",
                                                      "--playing", "1", "--start-beats",
                                                      std::to_string(0.25 * placement), "--bits", "32", "--load-state",
                                                      folder->file("preset.state"), "--out", folder->file("out.wav") });
                    const auto output = decodeWav(run.exitCode == 0 ? folder->read("out.wav") : std::string());
                    if (output.audio.getNumSamples() != (int) (seconds * sampleRate))
                    {
                        level.rendered = false;
                        continue;
                    }
                    if (placement == 0)
                        level.loudnessChangeDb = Loudness::integrated(output.audio) - inputLoudness[material.name];
                    level.peakDb = std::max(level.peakDb, peakDb(output.audio));
                }
            }
        }
    }

    static void TearDownTestSuite()
    {
        folder.reset();
        levels.clear();
    }

    static std::unique_ptr<TempDir> folder;
    static std::map<std::string, std::map<std::string, Level>> levels;
};

std::unique_ptr<TempDir> FactoryPresetLevels::folder;
std::map<std::string, std::map<std::string, Level>> FactoryPresetLevels::levels;

// A preset whose curve outlasts the clip would be judged on part of its movement only.
TEST(FactoryPresetLevelClips, TakeInAWholeCycleOfEveryCurve)
{
    for (const auto& entry : FactoryPresetData::embedded().entries)
    {
        ASSERT_NE(entry.data, nullptr) << entry.name;
        const auto document = nlohmann::json::parse(std::string(entry.data, size_t(entry.size)));
        for (const double cycle : routedCurveCycles(document))
            EXPECT_LE(cycle, beats) << entry.name;
    }
}

TEST_F(FactoryPresetLevels, KeepTheLoudnessOfTheMaterialAndStayBelowFullScaleAlsoOnKickHeavyDrums)
{
    ASSERT_EQ(levels.size(), FactoryPresetData::embedded().entries.size());
    for (const auto& [preset, byMaterial] : levels)
    {
        std::cout << preset.substr(0, preset.size() - 5) << ":";
        for (const auto& material : materials)
        {
            const auto& level = byMaterial.at(material.name);
            std::cout << "  " << material.name << " " << juce::String(level.loudnessChangeDb, 1) << " LU, peak "
                      << juce::String(level.peakDb, 1) << " dBFS;";
        }
        std::cout << "\n";
    }
    for (const auto& [preset, byMaterial] : levels)
        for (const auto& material : materials)
        {
            const auto& level = byMaterial.at(material.name);
            SCOPED_TRACE(preset + " on " + material.name);
            ASSERT_TRUE(level.rendered);
            if (material.keepsLoudness)
                EXPECT_LE(std::abs(level.loudnessChangeDb), loudnessToleranceDb);
            EXPECT_LT(level.peakDb, 0.0);
        }
}
} // namespace
} // namespace kvn::e2e
