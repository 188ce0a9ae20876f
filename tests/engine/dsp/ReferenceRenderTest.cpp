// The processor's output for the fixed patches, compared with renders stored next to this file.
// The stored renders were made before the DSP was reworked for speed; the rework keeps each
// filter's arithmetic, so the output must match them to far below audibility.
//
// QUORVANE_WRITE_REFERENCES=1 writes the references from the code as it is instead of comparing.

#include "engine/dsp/DspPatches.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace kvn
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int frames = 4096;
// Error energy relative to the reference's, per channel.
constexpr double allowedErrorDb = -100.0;

// Next to this source file. The build may name it relative to the build folder, the parent of
// the test program's folder.
std::filesystem::path referenceFile(patches::DspPatch patch)
{
    const auto buildFolder = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    const auto source = buildFolder.getChildFile(__FILE__).getFullPathName().toStdString();
    return std::filesystem::path(source).parent_path() / "reference" / (std::string(patches::patchName(patch)) + ".f32");
}

// Noise and two tones at about -15 dBFS, different on the two channels.
juce::AudioBuffer<float> referenceInput()
{
    juce::AudioBuffer<float> input(2, frames);
    juce::Random random(2024);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        const float noise = 0.1f * (random.nextFloat() * 2.0f - 1.0f);
        input.setSample(0, i, noise + 0.15f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * t));
        input.setSample(1, i, noise + 0.15f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 1375.0 * t));
    }
    return input;
}

// Interleaved left and right samples of the patch's render, in blocks of the prepared size.
std::vector<float> render(patches::DspPatch patch)
{
    QuorvaneAudioProcessor processor;
    patches::applyPatch(processor, patch);
    processor.prepareToPlay(sampleRate, blockSize);

    auto audio = referenceInput();
    juce::MidiBuffer midi;
    for (int start = 0; start < frames; start += blockSize)
    {
        juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), 2, start, blockSize);
        processor.processBlock(block, midi);
    }

    std::vector<float> interleaved;
    for (int i = 0; i < frames; ++i)
        for (int channel = 0; channel < 2; ++channel)
            interleaved.push_back(audio.getSample(channel, i));
    return interleaved;
}

// The stored samples are little-endian 32-bit floats, as on every machine the plug-in builds for.
std::vector<float> readReference(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

void writeReference(const std::filesystem::path& file, const std::vector<float>& samples)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), (std::streamsize) (samples.size() * sizeof(float)));
}

double errorDb(const std::vector<float>& output, const std::vector<float>& reference, int channel)
{
    double error = 0.0, energy = 0.0;
    for (size_t i = (size_t) channel; i < reference.size(); i += 2)
    {
        const double difference = (double) output[i] - reference[i];
        error += difference * difference;
        energy += (double) reference[i] * reference[i];
    }
    if (error == 0.0)
        return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(error / energy);
}

class ReferenceRender : public ::testing::TestWithParam<patches::DspPatch>
{
};

TEST_P(ReferenceRender, MatchesTheStoredRender)
{
    const auto patch = GetParam();
    const auto output = render(patch);
    const auto file = referenceFile(patch);

    if (const char* write = std::getenv("QUORVANE_WRITE_REFERENCES"); write != nullptr && std::string(write) == "1")
    {
        writeReference(file, output);
        GTEST_SKIP() << "wrote " << file;
    }

    const auto reference = readReference(file);
    ASSERT_EQ(reference.size(), output.size()) << file;
    for (int channel = 0; channel < 2; ++channel)
    {
        double energy = 0.0;
        for (size_t i = (size_t) channel; i < reference.size(); i += 2)
            energy += (double) reference[i] * reference[i];
        ASSERT_GT(energy, 1.0) << "the stored render of channel " << channel << " is (nearly) silent";
        const double error = errorDb(output, reference, channel);
        std::cout << patches::patchName(patch) << " channel " << channel << ": error " << error << " dB\n";
        EXPECT_LT(error, allowedErrorDb) << "channel " << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(FixedPatches, ReferenceRender, ::testing::ValuesIn(patches::allPatches),
                         [](const auto& info) { return std::string(patches::patchName(info.param)); });
} // namespace
} // namespace kvn
