#include "engine/dsp/StereoAmp.h"

#include <algorithm>
#include <cmath>

namespace kvn
{
namespace
{
constexpr int controlInterval = 32;
constexpr float silenceDb = -55.0f;
// Volume modulation is not limited, so a large modulation sum would overflow the gain to inf. Far
// beyond any useful level (the volume's top plus one full-scale modulation is 85 dB) the gain
// stops growing, which keeps the output finite.
constexpr float loudestDb = 120.0f;
// Beyond this the saturator's sixth powers would overflow in single precision; its value there
// already grows only as x / 28.
constexpr float largestSaturatorInput = 1.0e5f;
// Drive modulation has no upper limit; an infinite sum times a silent sample would give NaN.
constexpr float largestDrive = 1.0e4f;

float drive(float x, float amount)
{
    if (amount <= 0.01f)
        return x;
    if (amount >= 1.0f)
        return StereoAmp::saturate(3.5f * std::min(amount, largestDrive) * x);
    return (1.0f - amount) * x + amount * StereoAmp::saturate(3.5f * x);
}
} // namespace

void StereoAmp::setAPVTS(juce::AudioProcessorValueTreeState* apvts, const std::string& slot)
{
    const juce::String prefix = "fil" + juce::String(slot);
    driveParam = apvts->getRawParameterValue(prefix + "_drive");
    volParam = apvts->getRawParameterValue(prefix + "_vol");
    panParam = apvts->getRawParameterValue(prefix + "_pan");
    enabledParam = apvts->getRawParameterValue(prefix + "_enabled");
}

float StereoAmp::saturate(float x)
{
    const float g = juce::jlimit(-largestSaturatorInput, largestSaturatorInput, x);
    const float g2 = g * g;
    const float g4 = g2 * g2;
    const float g6 = g4 * g2;
    return g * (g6 + 378.0f * g4 + 17325.0f * g2 + 135135.0f) / (28.0f * g6 + 3150.0f * g4 + 62370.0f * g2 + 135135.0f);
}

void StereoAmp::updateGain(int c, float volumeDb)
{
    if (volumeDb == cachedVolume[c])
        return;
    cachedVolume[c] = volumeDb;
    gain[c] = volumeDb > silenceDb ? std::pow(10.0f, std::min(volumeDb, loudestDb) * 0.05f) : 0.0f;
    displayVol[c].store(volumeDb, std::memory_order_relaxed);
}

void StereoAmp::processBlock(juce::dsp::AudioBlock<float>& block)
{
    jassert(block.getNumChannels() >= 2);
    const int numSamples = static_cast<int>(block.getNumSamples());
    float* left = block.getChannelPointer(0);
    float* right = block.getChannelPointer(1);

    for (int start = 0; start < numSamples; start += controlInterval)
    {
        const int end = std::min(start + controlInterval, numSamples);
        const float driveMod[2] { driveModulation->getSample(0, start), driveModulation->getSample(1, start) };
        const float volMod[2] { volModulation->getSample(0, start), volModulation->getSample(1, start) };
        const float panMod = panModulation->getSample(0, start);

        for (int i = start; i < end; ++i)
        {
            const float driveValue = driveParam->load(std::memory_order_relaxed);
            float d[2];
            for (int c = 0; c < 2; ++c)
            {
                // Written so that a NaN sum gives no drive.
                const float sum = driveValue + driveMod[c];
                d[c] = sum > 0.0f ? sum : 0.0f;
                displayDrive[c].store(d[c], std::memory_order_relaxed);
            }

            float l = left[i];
            float r = right[i];

            if (enabledParam->load(std::memory_order_relaxed) != 0.0f)
            {
                l = drive(l, d[0]);
                r = drive(r, d[1]);
            }

            const float p = juce::jlimit(-1.0f, 1.0f, panParam->load(std::memory_order_relaxed) + 2.0f * panMod);
            displayPan.store(p, std::memory_order_relaxed);
            if (p > 0.0f)
            {
                r += p * l;
                l *= 1.0f - p;
            }
            else if (p < 0.0f)
            {
                l -= p * r;
                r *= 1.0f + p;
            }

            const float volume = volParam->load(std::memory_order_relaxed);
            updateGain(0, volume + 70.0f * volMod[0]);
            updateGain(1, volume + 70.0f * volMod[1]);

            left[i] = l * gain[0];
            right[i] = r * gain[1];
        }
    }
}
} // namespace kvn
