#include "engine/dsp/StereoAmp.h"

#include "engine/dsp/Sse2Intrinsics.h"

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

// The saturator on four samples at once, with the same operations as saturate().
__m128 saturate4(__m128 x)
{
    const __m128 limit = _mm_set1_ps(largestSaturatorInput);
    const __m128 g = _mm_max_ps(_mm_sub_ps(_mm_setzero_ps(), limit), _mm_min_ps(limit, x));
    const __m128 g2 = _mm_mul_ps(g, g);
    const __m128 g4 = _mm_mul_ps(g2, g2);
    const __m128 g6 = _mm_mul_ps(g4, g2);
    const __m128 numerator = _mm_add_ps(_mm_add_ps(_mm_add_ps(g6, _mm_mul_ps(_mm_set1_ps(378.0f), g4)),
                                                   _mm_mul_ps(_mm_set1_ps(17325.0f), g2)),
                                        _mm_set1_ps(135135.0f));
    const __m128 denominator = _mm_add_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(28.0f), g6), _mm_mul_ps(_mm_set1_ps(3150.0f), g4)),
                   _mm_mul_ps(_mm_set1_ps(62370.0f), g2)),
        _mm_set1_ps(135135.0f));
    return _mm_div_ps(_mm_mul_ps(g, numerator), denominator);
}

float drive(float x, float amount)
{
    if (amount >= 1.0f)
        return StereoAmp::saturate(3.5f * std::min(amount, largestDrive) * x);
    return (1.0f - amount) * x + amount * StereoAmp::saturate(3.5f * x);
}

// The drive of one channel over a step, four samples at a time.
void driveSamples(float* samples, int numSamples, float amount)
{
    if (amount <= 0.01f)
        return;
    const bool full = amount >= 1.0f;
    const __m128 inputScale = _mm_set1_ps(full ? 3.5f * std::min(amount, largestDrive) : 3.5f);
    const __m128 wet = _mm_set1_ps(amount);
    const __m128 dry = _mm_set1_ps(1.0f - amount);
    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        const __m128 x = _mm_loadu_ps(samples + i);
        // 3.5 d x is formed as (3.5 d) x, as the scalar form does.
        const __m128 shaped = saturate4(_mm_mul_ps(inputScale, x));
        _mm_storeu_ps(samples + i, full ? shaped : _mm_add_ps(_mm_mul_ps(dry, x), _mm_mul_ps(wet, shaped)));
    }
    for (; i < numSamples; ++i)
        samples[i] = drive(samples[i], amount);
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
    float* channels[2] = { block.getChannelPointer(0), block.getChannelPointer(1) };

    // Settings and modulation hold for a 32-sample step; each stage then runs over the step's
    // samples in turn, which gives every sample the same operations as a per-sample pass.
    for (int start = 0; start < numSamples; start += controlInterval)
    {
        const int length = std::min(controlInterval, numSamples - start);
        float* left = channels[0] + start;
        float* right = channels[1] + start;

        const float driveValue = driveParam->load(std::memory_order_relaxed);
        const bool enabled = enabledParam->load(std::memory_order_relaxed) != 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            // Written so that a NaN sum gives no drive.
            const float sum = driveValue + driveModulation->getSample(c, start);
            const float d = sum > 0.0f ? sum : 0.0f;
            displayDrive[c].store(d, std::memory_order_relaxed);
            if (enabled)
                driveSamples(channels[c] + start, length, d);
        }

        const float p = juce::jlimit(-1.0f, 1.0f, panParam->load(std::memory_order_relaxed)
                                                      + 2.0f * panModulation->getSample(0, start));
        displayPan.store(p, std::memory_order_relaxed);
        if (p > 0.0f)
        {
            juce::FloatVectorOperations::addWithMultiply(right, left, p, length);
            juce::FloatVectorOperations::multiply(left, 1.0f - p, length);
        }
        else if (p < 0.0f)
        {
            juce::FloatVectorOperations::addWithMultiply(left, right, -p, length);
            juce::FloatVectorOperations::multiply(right, 1.0f + p, length);
        }

        const float volume = volParam->load(std::memory_order_relaxed);
        for (int c = 0; c < 2; ++c)
        {
            updateGain(c, volume + 70.0f * volModulation->getSample(c, start));
            if (gain[c] != 1.0f)
                juce::FloatVectorOperations::multiply(channels[c] + start, gain[c], length);
        }
    }
}
} // namespace kvn
