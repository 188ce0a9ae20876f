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

// The formant filter recomputes its peaks every 32 samples, where the library's sine, cosine
// and power would cost more than the filtering itself. The series below agree with them to
// about 1e-15.

// 1 / n! for n = first, first + 2, ... (eleven terms).
struct InverseFactorials
{
    constexpr explicit InverseFactorials(int first) : values()
    {
        double factorial = 1.0;
        int n = 0;
        for (int k = 0; k < 11; ++k)
        {
            for (; n < first + 2 * k; ++n)
                factorial *= n + 1;
            values[k] = 1.0 / factorial;
        }
    }
    double values[11];
};

constexpr InverseFactorials oddTerms(1);
constexpr InverseFactorials evenTerms(0);

// Sine and cosine of w in 0..pi, from the series in r = w - pi/2 (|r| <= pi/2, where the
// eleventh terms are below 1e-17).
void sineAndCosine(double w, double& sine, double& cosine)
{
    const double r = w - 0.5 * 3.141592653589793;
    const double minusR2 = -(r * r);
    double sinSeries = oddTerms.values[10];
    double cosSeries = evenTerms.values[10];
    for (int k = 9; k >= 0; --k)
    {
        sinSeries = sinSeries * minusR2 + oddTerms.values[k];
        cosSeries = cosSeries * minusR2 + evenTerms.values[k];
    }
    sine = cosSeries;
    cosine = -r * sinSeries;
}

// 10^x: e^r for r within ln 2 / 2 of 0 by its series (to r^14 / 14!), times the power of two
// taken out.
double powerOfTen(double x)
{
    constexpr double ln10 = 2.302585092994046;
    constexpr double log2e = 1.4426950408889634;
    constexpr double ln2High = 0.6931471803691238;
    constexpr double ln2Low = 1.9082149292705877e-10;
    const double y = x * ln10;
    const double nearest = std::floor(y * log2e + 0.5);
    const double r = (y - nearest * ln2High) - nearest * ln2Low;
    double series = 1.0;
    for (int k = 14; k >= 1; --k)
        series = 1.0 + series * r / k;
    return std::ldexp(series, static_cast<int>(nearest));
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

    const double A = powerOfTen(gainDb / 40.0);
    const double w0 = angularFrequency(frequency);
    double sinW0, cosW0;
    sineAndCosine(w0, sinW0, cosW0);
    const double alpha = sinW0 / (2.0 * q);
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
