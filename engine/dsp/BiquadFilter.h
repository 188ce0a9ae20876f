#pragma once

namespace kvn
{
// A direct-form-II biquad section in double precision. The coefficients are normalised by a0; a
// fresh section passes its input unchanged until a derived class computes its coefficients.
class BiquadFilter
{
public:
    virtual ~BiquadFilter() = default;

    virtual double doFilter(double x)
    {
        const double w = x - a1 * z1 - a2 * z2;
        const double y = b0 * w + b1 * z1 + b2 * z2;
        z2 = z1;
        z1 = w;
        return y;
    }

    virtual void setSamplerate(float newSampleRate);

    void reset();
    void copyCoefficientsFrom(const BiquadFilter& other);
    // Drops state values far below audibility before they decay into the denormal range.
    void flushDenormals();

    double a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
    float sampleRate = -1.0f, inverseSampleRate = -1.0f;

protected:
    bool hasSampleRate() const { return sampleRate > 0.0f; }
    // w0 of a centre frequency. At low sample rates the frequency may lie above Nyquist, where the
    // RBJ formulas give unstable poles, so it is held just below Nyquist.
    double angularFrequency(float frequency) const;
};

// RBJ peaking equaliser.
class BiquadEQ final : public BiquadFilter
{
public:
    ~BiquadEQ() override = default;
    void setSamplerate(float newSampleRate) override;
    void computeCoefficients();

    float q = 1.0f;
    float frequency = 1000.0f;
    float gainDb = 0.0f;
};

// RBJ high shelf. A shelf with a linked partner computes the coefficients for both, so the partner
// needs no computation of its own.
class BiquadHighShelf final : public BiquadFilter
{
public:
    ~BiquadHighShelf() override = default;
    void setSamplerate(float newSampleRate) override;

    BiquadHighShelf* linked = nullptr;
    float q = 0.707f;
    float frequency = 1000.0f;
    float gainDb = 0.0f;

private:
    void computeCoefficients();
};
} // namespace kvn
