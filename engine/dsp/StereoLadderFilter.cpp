#include "engine/dsp/StereoLadderFilter.h"

#include "engine/PostedRequest.h"
#include "engine/dsp/Sse2Intrinsics.h"

#include <algorithm>
#include <cmath>

namespace kvn
{
namespace
{
constexpr int controlInterval = 32;
constexpr double pi = 3.141592653589793;
// Below Nyquist the tangent's rational form stays accurate to 1e-7 up to this fraction of the
// sample rate; above Nyquist the prewarped gain turns negative and the loop unstable, so the
// cutoff the coefficients see never goes beyond it (a limit that first bites below 40.8 kHz).
constexpr double highestCutoffFraction = 0.49;
constexpr double negligibleState = 1.0e-20;

// Peak-normalised band-pass of 6 dB per octave on one side and 12 on the other:
// |s / (1 + s)^3| peaks at 2 / (3 sqrt 3).
constexpr float asymmetricBandGain = 2.5980762f;

// Weights a0..a4 of u, y1..y4 for the type ids 10, 20, ... 180. With L = 1 / (1 + s) the stage
// outputs are y_j = L^j u, so each row is a polynomial in L; 1 - L = s / (1 + s) is a one-pole
// high-pass and 2L - 1 = (1 - s) / (1 + s) a one-pole all-pass.
constexpr float tapMixes[18][5] = {
    { 0, 0, 0, 0, 1 },                                                  // 10 low-pass 24: L^4
    { 0, 0, 0, 1, 0 },                                                  // 20 low-pass 18: L^3
    { 0, 0, 1, 0, 0 },                                                  // 30 low-pass 12: L^2
    { 0, 1, 0, 0, 0 },                                                  // 40 low-pass 6: L
    { 0, 0, 4, -8, 4 },                                                 // 50 band-pass 12: 4 L^2 (1 - L)^2
    { 0, asymmetricBandGain, -2 * asymmetricBandGain, asymmetricBandGain, 0 }, // 60 band-pass 12/6: L (1 - L)^2
    { 0, 0, asymmetricBandGain, -asymmetricBandGain, 0 },               // 70 band-pass 6/12: L^2 (1 - L)
    { 0, 2, -2, 0, 0 },                                                 // 80 band-pass 6: 2 L (1 - L)
    { 1, -4, 6, -4, 1 },                                                // 90 high-pass 24: (1 - L)^4
    { 1, -3, 3, -1, 0 },                                                // 100 high-pass 18: (1 - L)^3
    { 1, -2, 1, 0, 0 },                                                 // 110 high-pass 12: (1 - L)^2
    { 1, -1, 0, 0, 0 },                                                 // 120 high-pass 6: 1 - L
    { 1, -2, 2, 0, 0 },                                                 // 130 notch A: 1 - 2 L (1 - L)
    { 1, -4, 8, -8, 4 },                                                // 140 notch B: (1 - 2 L (1 - L))^2
    { 1, -8, 24, -32, 16 },                                             // 150 all-pass 4: (2L - 1)^4
    { -1, 6, -12, 8, 0 },                                               // 160 all-pass 3: (2L - 1)^3
    { 1, -4, 4, 0, 0 },                                                 // 170 all-pass 2: (2L - 1)^2
    { -1, 2, 0, 0, 0 },                                                 // 180 all-pass 1: 2L - 1
};

double tanApproximation(double w)
{
    const double w2 = w * w;
    const double w4 = w2 * w2;
    const double w6 = w4 * w2;
    return w * (w6 - 378.0 * w4 + 17325.0 * w2 - 135135.0) / (28.0 * w6 - 3150.0 * w4 + 62370.0 * w2 - 135135.0);
}

void flushTiny(double& value)
{
    if (std::abs(value) < negligibleState)
        value = 0.0;
}
} // namespace

StereoLadderFilter::StereoLadderFilter()
{
    typeListener.onValueChange = [this](juce::ValueTree& tree, const juce::Identifier& property) {
        if (property != typeId)
            return;
        mode.store(filterTypeFromVar(tree.getProperty(property)), std::memory_order_relaxed);
        coefficientsStale.store(true, std::memory_order_relaxed);
    };
}

void StereoLadderFilter::setSamplerate(float newSampleRate)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0f / newSampleRate;
    cutoffRamp.reset(static_cast<int>(std::floor(0.01 * static_cast<double>(newSampleRate))));
    cutoffRamp.setCurrentAndTargetValue(freqParam->load(std::memory_order_relaxed));
    coefficientsStale.store(true, std::memory_order_relaxed);
}

void StereoLadderFilter::reset()
{
    for (auto& stage : stages)
        stage.state = 0.0;
}

const float* StereoLadderFilter::tapMixForType(int type)
{
    if (type >= 10 && type <= 180 && type % 10 == 0)
        return tapMixes[type / 10 - 1];
    return tapMixes[0];
}

void StereoLadderFilter::updateCoefficients(int c)
{
    cachedCutoff[c] = cutoff[c];
    cachedFeedback[c] = feedback[c];

    const double frequency = std::min(static_cast<double>(cutoff[c]), highestCutoffFraction * sampleRate);
    const double w = frequency * 2.0 * pi * inverseSampleRate * 0.5;
    const double G = tanApproximation(w) * (2.0 * sampleRate) * inverseSampleRate * 0.5;
    const double g = G / (1.0 + G);
    const double onePlusG = 1.0 + G;

    auto* channelStages = stages + 4 * c;
    for (int j = 0; j < 4; ++j)
        channelStages[j].alpha = g;
    channelStages[0].beta = g * g * g / onePlusG;
    channelStages[1].beta = g * g / onePlusG;
    channelStages[2].beta = g / onePlusG;
    channelStages[3].beta = 1.0 / onePlusG;
    loopFactor[c] = 1.0 / (1.0 + feedback[c] * g * g * g * g);

    // u = loopFactor (x - k sum of beta_j s_j); y_j = g v_j + (1 - g) s_j with v_1 = u and
    // v_j = y_(j-1); each as weights of (s1, s2, s3, s4, x).
    auto& rows = loopRows[c];
    const double scaledFeedback = loopFactor[c] * feedback[c];
    for (int i = 0; i < 4; ++i)
        rows[0][i] = -scaledFeedback * channelStages[i].beta;
    rows[0][4] = loopFactor[c];
    for (int j = 1; j <= 4; ++j)
        for (int i = 0; i < 5; ++i)
            rows[j][i] = g * rows[j - 1][i] + (i == j - 1 ? 1.0 - g : 0.0);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i)
            stateRows[j][i][c] = 2.0 * rows[j + 1][i] - (i == j ? 1.0 : 0.0);
}

void StereoLadderFilter::updateOutputRow()
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5; ++i)
        {
            double weight = 0.0;
            for (int j = 0; j < 5; ++j)
                weight += static_cast<double>(tapMix[j]) * loopRows[c][j][i];
            outputRow[i][c] = weight;
        }
}

void StereoLadderFilter::updateControls(int i, bool enabled)
{
    cutoffRamp.setTargetValue(freqParam->load(std::memory_order_relaxed));
    const float base = cutoffRamp.skip(controlInterval);
    const float resonance = resParam->load(std::memory_order_relaxed);

    for (int c = 0; c < 2; ++c)
    {
        cutoff[c] = modulatedCutoff(base, freqModulation->getSample(c, i));
        feedback[c] = limitOrLowest(0.0f, 4.0f, 4.0f * (resonance + resModulation->getSample(c, i)));
        displayFreq[c].store(cutoff[c], std::memory_order_relaxed);
        displayRes[c].store(feedback[c] / 4.0f, std::memory_order_relaxed);

        if (enabled && (cutoff[c] != cachedCutoff[c] || feedback[c] != cachedFeedback[c]))
            updateCoefficients(c);
    }

    std::copy_n(tapMixForType(mode.load(std::memory_order_relaxed)), 5, tapMix);
    if (enabled)
        updateOutputRow();
}

void StereoLadderFilter::processSamples(float* const* channels, int start, int numSamples)
{
    // Left and right run side by side in one register: the same filter, each with its own
    // coefficients. Each next state and the output are a weighted sum of the four states and the
    // input, summed pairwise so that no sum waits on more than three additions.
    __m128d s[4];
    for (int j = 0; j < 4; ++j)
        s[j] = _mm_set_pd(stages[4 + j].state, stages[j].state);
    __m128d next[4][5], out[5];
    for (int i = 0; i < 5; ++i)
    {
        for (int j = 0; j < 4; ++j)
            next[j][i] = _mm_load_pd(stateRows[j][i]);
        out[i] = _mm_load_pd(outputRow[i]);
    }

    auto weighted = [&s](const __m128d* row, __m128d x) {
        const __m128d first = _mm_add_pd(_mm_mul_pd(row[0], s[0]), _mm_mul_pd(row[1], s[1]));
        const __m128d second = _mm_add_pd(_mm_mul_pd(row[2], s[2]), _mm_mul_pd(row[3], s[3]));
        return _mm_add_pd(_mm_add_pd(first, second), _mm_mul_pd(row[4], x));
    };

    float* left = channels[0] + start;
    float* right = channels[1] + start;
    for (int i = 0; i < numSamples; ++i)
    {
        const __m128d x = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(left + i), _mm_load_ss(right + i)));
        const __m128 y = _mm_cvtpd_ps(weighted(out, x));
        const __m128d s0 = weighted(next[0], x);
        const __m128d s1 = weighted(next[1], x);
        const __m128d s2 = weighted(next[2], x);
        const __m128d s3 = weighted(next[3], x);
        s[0] = s0;
        s[1] = s1;
        s[2] = s2;
        s[3] = s3;
        _mm_store_ss(left + i, y);
        _mm_store_ss(right + i, _mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));
    }

    for (int j = 0; j < 4; ++j)
    {
        alignas(16) double pair[2];
        _mm_store_pd(pair, s[j]);
        for (int c = 0; c < 2; ++c)
        {
            flushTiny(pair[c]);
            stages[4 * c + j].state = pair[c];
        }
    }
}

void StereoLadderFilter::processBlock(juce::dsp::AudioBlock<float>& block)
{
    if (sampleRate <= 0.0f)
        return;

    jassert(block.getNumChannels() >= 2);
    const int numSamples = static_cast<int>(block.getNumSamples());
    float* const channels[2] = { block.getChannelPointer(0), block.getChannelPointer(1) };
    const bool enabled = enabledParam->load(std::memory_order_relaxed) != 0.0f;

    if (takeRequest(coefficientsStale))
        std::fill_n(cachedCutoff, 2, -1.0f);

    for (int start = 0; start < numSamples; start += controlInterval)
    {
        updateControls(start, enabled);
        if (! enabled)
            continue;

        processSamples(channels, start, std::min(controlInterval, numSamples - start));
    }
}
} // namespace kvn
