#pragma once

namespace kvn
{
// A direct-form-II biquad section in double precision. The coefficients are normalised by a0; a
// fresh section passes its input unchanged until a derived class computes its coefficients.
class BiquadFilter
{
public:
    virtual ~BiquadFilter() = default;

    // The older state's feedback is taken first, so that each new state waits on the one before
    // for a multiplication and a subtraction only.
    virtual double doFilter(double x)
    {
        const double w = (x - a2 * z2) - a1 * z1;
        const double y = b0 * w + b1 * z1 + b2 * z2;
        z2 = z1;
        z1 = w;
        return y;
    }

    virtual void setSamplerate(float newSampleRate);

    void reset();
    void copyCoefficientsFrom(const BiquadFilter& other);
    void setCoefficients(double newB0, double newB1, double newB2, double newA1, double newA2);
    // State values this far below audibility are dropped before they decay into the denormal
    // range.
    static constexpr double negligibleState = 1.0e-20;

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
    // Six sections at once (three pairs of a left section and its right twin), side by side in
    // vector registers: each gets what its own computeCoefficients() would give it.
    static void computeCoefficients(BiquadEQ* const (&sections)[6]);

    float q = 1.0f;
    float frequency = 1000.0f;
    float gainDb = 0.0f;

private:
    template <int pairs>
    static void computePairs(BiquadEQ* const* sections);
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
