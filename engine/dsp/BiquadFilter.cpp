#include "engine/dsp/BiquadFilter.h"

#include "engine/dsp/Sse2Intrinsics.h"

#include <algorithm>
#include <cmath>

namespace kvn
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double highestFrequencyFraction = 0.49;
// n vector registers of two doubles each: the values of n left/right pairs of sections, computed
// side by side. Each operation rounds as its scalar form does.
template <int n>
struct Lanes
{
    Lanes() = default;

    Lanes(double all)
    {
        for (auto& pair : v)
            pair = _mm_set1_pd(all);
    }

    // What `field` gives for each of 2n sections, left and right of each pair in turn.
    template <typename Field>
    static Lanes of(BiquadEQ* const* sections, Field field)
    {
        Lanes lanes;
        for (int i = 0; i < n; ++i)
            lanes.v[i] = _mm_set_pd(field(*sections[2 * i + 1]), field(*sections[2 * i]));
        return lanes;
    }

    double operator[](int section) const
    {
        alignas(16) double pair[2];
        _mm_store_pd(pair, v[section / 2]);
        return pair[section % 2];
    }

    template <typename Operation>
    static Lanes combine(const Lanes& a, const Lanes& b, Operation operation)
    {
        Lanes result;
        for (int i = 0; i < n; ++i)
            result.v[i] = operation(a.v[i], b.v[i]);
        return result;
    }

    friend Lanes operator+(const Lanes& a, const Lanes& b)
    {
        return combine(a, b, [](__m128d x, __m128d y) { return _mm_add_pd(x, y); });
    }
    friend Lanes operator-(const Lanes& a, const Lanes& b)
    {
        return combine(a, b, [](__m128d x, __m128d y) { return _mm_sub_pd(x, y); });
    }
    friend Lanes operator*(const Lanes& a, const Lanes& b)
    {
        return combine(a, b, [](__m128d x, __m128d y) { return _mm_mul_pd(x, y); });
    }
    friend Lanes operator/(const Lanes& a, const Lanes& b)
    {
        return combine(a, b, [](__m128d x, __m128d y) { return _mm_div_pd(x, y); });
    }
    friend Lanes operator-(const Lanes& a)
    {
        return combine(a, Lanes(-0.0), [](__m128d x, __m128d sign) { return _mm_xor_pd(x, sign); });
    }

    // floor() of values well within the range of int.
    friend Lanes floorOf(const Lanes& x)
    {
        return combine(x, Lanes(1.0), [](__m128d value, __m128d one) {
            const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(value));
            return _mm_sub_pd(truncated, _mm_and_pd(_mm_cmpgt_pd(truncated, value), one));
        });
    }

    // x times 2^e for whole numbers e, as ldexp() gives it wherever the result is a normal number.
    friend Lanes timesPowerOfTwo(const Lanes& x, const Lanes& e)
    {
        return combine(x, e, [](__m128d value, __m128d exponent) {
            const __m128d limited = _mm_min_pd(_mm_max_pd(exponent, _mm_set1_pd(-1022.0)), _mm_set1_pd(1023.0));
            const __m128i biased = _mm_add_epi32(_mm_cvttpd_epi32(limited), _mm_set1_epi32(1023));
            const __m128i bits = _mm_slli_epi64(_mm_unpacklo_epi32(biased, _mm_setzero_si128()), 52);
            return _mm_mul_pd(value, _mm_castsi128_pd(bits));
        });
    }

    __m128d v[n];
};

// The formant filter recomputes its peaks every 32 samples, where the library's sine, cosine
// and power would cost more than the filtering itself. The series below agree with them to
// about 1e-15.

// 1 / n! for n = first, first + step, ... (`count` terms).
template <int count>
struct InverseFactorials
{
    constexpr InverseFactorials(int first, int step) : values()
    {
        double factorial = 1.0;
        int n = 0;
        for (int k = 0; k < count; ++k)
        {
            for (; n < first + step * k; ++n)
                factorial *= n + 1;
            values[k] = 1.0 / factorial;
        }
    }
    double values[count];
};

constexpr InverseFactorials<11> oddTerms(1, 2);
constexpr InverseFactorials<11> evenTerms(0, 2);
constexpr InverseFactorials<15> allTerms(0, 1);

// Sine and cosine of w in 0..pi, from the series in r = w - pi/2 (|r| <= pi/2, where the
// eleventh terms are below 1e-17).
template <int n>
void sineAndCosine(const Lanes<n>& w, Lanes<n>& sine, Lanes<n>& cosine)
{
    const Lanes<n> r = w - 0.5 * 3.141592653589793;
    const Lanes<n> minusR2 = -(r * r);
    Lanes<n> sinSeries = oddTerms.values[10];
    Lanes<n> cosSeries = evenTerms.values[10];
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
template <int n>
Lanes<n> powerOfTen(const Lanes<n>& x)
{
    constexpr double ln10 = 2.302585092994046;
    constexpr double log2e = 1.4426950408889634;
    constexpr double ln2High = 0.6931471803691238;
    constexpr double ln2Low = 1.9082149292705877e-10;
    const Lanes<n> y = x * ln10;
    const Lanes<n> nearest = floorOf(y * log2e + 0.5);
    const Lanes<n> r = (y - nearest * ln2High) - nearest * ln2Low;
    Lanes<n> series = allTerms.values[14];
    for (int k = 13; k >= 0; --k)
        series = series * r + allTerms.values[k];
    return timesPowerOfTwo(series, nearest);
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
    setCoefficients(other.b0, other.b1, other.b2, other.a1, other.a2);
}

void BiquadFilter::setCoefficients(double newB0, double newB1, double newB2, double newA1, double newA2)
{
    b0 = newB0;
    b1 = newB1;
    b2 = newB2;
    a1 = newA1;
    a2 = newA2;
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
    BiquadEQ* const sections[2] { this, this };
    computePairs<1>(sections);
}

void BiquadEQ::computeCoefficients(BiquadEQ* const (&sections)[6])
{
    computePairs<3>(sections);
}

template <int pairs>
void BiquadEQ::computePairs(BiquadEQ* const* sections)
{
    using Values = Lanes<pairs>;
    const Values A = powerOfTen(Values::of(sections, [](const BiquadEQ& s) { return s.gainDb; }) / 40.0);
    const Values w0 = Values::of(sections, [](const BiquadEQ& s) { return s.angularFrequency(s.frequency); });
    Values sinW0, cosW0;
    sineAndCosine(w0, sinW0, cosW0);
    const Values alpha = sinW0 / (2.0 * Values::of(sections, [](const BiquadEQ& s) { return s.q; }));
    const Values a0 = 1.0 + alpha / A;

    const Values b0 = (1.0 + alpha * A) / a0;
    const Values b1 = -2.0 * cosW0 / a0;
    const Values b2 = (1.0 - alpha * A) / a0;
    const Values a2 = (1.0 - alpha / A) / a0;
    for (int i = 0; i < 2 * pairs; ++i)
    {
        // A section without a sample rate keeps what it has.
        auto& section = *sections[i];
        if (section.hasSampleRate())
            section.setCoefficients(b0[i], b1[i], b2[i], b1[i], a2[i]);
    }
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
