#include "engine/dsp/BiquadFilter.h"

#include <algorithm>
#include <cmath>

namespace kvn
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double highestFrequencyFraction = 0.49;
constexpr double negligibleState = 1.0e-20;

void flushTiny(double& value)
{
    if (std::abs(value) < negligibleState)
        value = 0.0;
}
} // namespace

void BiquadFilter::setSamplerate(float newSampleRate)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0f / newSampleRate;
}

void BiquadFilter::reset()
{
    z1 = 0.0;
    z2 = 0.0;
}

void BiquadFilter::copyCoefficientsFrom(const BiquadFilter& other)
{
    a1 = other.a1;
    a2 = other.a2;
    b0 = other.b0;
    b1 = other.b1;
    b2 = other.b2;
}

void BiquadFilter::flushDenormals()
{
    flushTiny(z1);
    flushTiny(z2);
}

double BiquadFilter::angularFrequency(float centre) const
{
    const double limited = std::min(static_cast<double>(centre), highestFrequencyFraction * sampleRate);
    return twoPi * limited * static_cast<double>(inverseSampleRate);
}

void BiquadEQ::setSamplerate(float newSampleRate)
{
    BiquadFilter::setSamplerate(newSampleRate);
    computeCoefficients();
}

void BiquadEQ::computeCoefficients()
{
    if (! hasSampleRate())
        return;

    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = angularFrequency(frequency);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double cosW0 = std::cos(w0);
    const double a0 = 1.0 + alpha / A;

    b0 = (1.0 + alpha * A) / a0;
    b1 = -2.0 * cosW0 / a0;
    b2 = (1.0 - alpha * A) / a0;
    a1 = -2.0 * cosW0 / a0;
    a2 = (1.0 - alpha / A) / a0;
}

void BiquadHighShelf::setSamplerate(float newSampleRate)
{
    BiquadFilter::setSamplerate(newSampleRate);
    if (linked != nullptr)
    {
        computeCoefficients();
        linked->copyCoefficientsFrom(*this);
    }
}

void BiquadHighShelf::computeCoefficients()
{
    if (! hasSampleRate())
        return;

    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = angularFrequency(frequency);
    const double cosW0 = std::cos(w0);
    const double beta = 2.0 * std::sqrt(A) * std::sin(w0) / (2.0 * q);
    const double a0 = (A + 1.0) - (A - 1.0) * cosW0 + beta;

    b0 = A * ((A + 1.0) + (A - 1.0) * cosW0 + beta) / a0;
    b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW0) / a0;
    b2 = A * ((A + 1.0) + (A - 1.0) * cosW0 - beta) / a0;
    a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosW0) / a0;
    a2 = ((A + 1.0) - (A - 1.0) * cosW0 - beta) / a0;
}
} // namespace kvn
