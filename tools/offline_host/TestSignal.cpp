#include "TestSignal.h"

#include <cmath>

namespace kvn
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** One drum hit: a decaying burst that starts at a given sample of the render. */
struct DrumHit
{
    enum class Kind { kick, snare, hat };

    Kind kind;
    double startSample;
};

float drumSample (const DrumHit& hit, double t, juce::Random& noise)
{
    switch (hit.kind)
    {
        case DrumHit::Kind::kick:
        {
            // A falling pitch from 150 Hz to 50 Hz gives the thump; the phase is the integral of that glide.
            const double phase = twoPi * (50.0 * t + 100.0 * 0.03 * (1.0 - std::exp (-t / 0.03)));
            return (float) (0.5 * std::exp (-t / 0.12) * std::sin (phase));
        }
        case DrumHit::Kind::snare:
            return (float) (std::exp (-t / 0.08) * (0.25 * (noise.nextFloat() * 2.0f - 1.0f) + 0.1 * std::sin (twoPi * 190.0 * t)));
        case DrumHit::Kind::hat:
            return (float) (0.12 * std::exp (-t / 0.02) * (noise.nextFloat() * 2.0f - 1.0f));
    }

    return 0.0f;
}
} // namespace

juce::AudioBuffer<float> TestSignal::generate (const SignalSpec& spec, int numChannels, int numSamples,
                                               const Transport& transport, int seed)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    if (numSamples == 0)
        return buffer;

    auto* out = buffer.getWritePointer (0);

    switch (spec.kind)
    {
        case SignalSpec::Kind::sine:
            for (int i = 0; i < numSamples; ++i)
                out[i] = (float) (0.5 * std::sin (twoPi * spec.frequency * i / transport.sampleRate));
            break;

        case SignalSpec::Kind::noise:
        {
            juce::Random random (seed);
            for (int i = 0; i < numSamples; ++i)
                out[i] = random.nextFloat() - 0.5f;
            break;
        }

        case SignalSpec::Kind::drums:  fillDrums (out, numSamples, transport, seed); break;
        case SignalSpec::Kind::impulse: out[0] = 1.0f; break;
        case SignalSpec::Kind::sweep:   fillSweep (out, numSamples, transport.sampleRate); break;
        case SignalSpec::Kind::silence: break;
    }

    for (int ch = 1; ch < numChannels; ++ch)
        buffer.copyFrom (ch, 0, buffer, 0, 0, numSamples);

    return buffer;
}

void TestSignal::fillDrums (float* out, int numSamples, const Transport& transport, int seed)
{
    // A one-bar loop on the transport's eighth-note grid: kick on beats 1 and 3, snare on 2 and 4,
    // a hat on every eighth. Hits sit on the musical grid, so a render that starts mid-bar hears
    // the same loop a render from the bar start hears at that point.
    const double samplesPerBeat = transport.sampleRate * 60.0 / transport.bpm;
    const double hitLengthSamples = 0.6 * transport.sampleRate;
    const double endBeats = transport.startBeats + numSamples / samplesPerBeat;
    const auto firstEighth = (juce::int64) std::floor ((transport.startBeats - hitLengthSamples / samplesPerBeat) * 2.0);
    const auto lastEighth = (juce::int64) std::ceil (endBeats * 2.0);

    for (auto eighth = juce::jmax ((juce::int64) 0, firstEighth); eighth <= lastEighth; ++eighth)
    {
        const double startSample = (eighth * 0.5 - transport.startBeats) * samplesPerBeat;
        const auto beatInBar = eighth % 8;
        std::vector<DrumHit> hits { { DrumHit::Kind::hat, startSample } };

        if (beatInBar == 0 || beatInBar == 4)
            hits.push_back ({ DrumHit::Kind::kick, startSample });
        else if (beatInBar == 2 || beatInBar == 6)
            hits.push_back ({ DrumHit::Kind::snare, startSample });

        for (const auto& hit : hits)
        {
            // Each hit has its own noise stream, so its sound does not depend on where the render starts.
            juce::Random noise ((juce::int64) seed * 1000003 + eighth * 7 + (int) hit.kind);
            const auto first = (int) juce::jmax (0.0, std::ceil (hit.startSample));
            const auto last = (int) juce::jmin ((double) numSamples, std::ceil (hit.startSample + hitLengthSamples));

            for (auto skipped = (int) std::ceil (hit.startSample); skipped < first; ++skipped)
                noise.nextFloat();

            for (int i = first; i < last; ++i)
                out[i] += drumSample (hit, (i - hit.startSample) / transport.sampleRate, noise);
        }
    }
}

void TestSignal::fillSweep (float* out, int numSamples, double sampleRate)
{
    // Exponential sweep from 20 Hz up to 20 kHz, or just below Nyquist at low rates.
    const double f0 = juce::jmin (20.0, 0.2 * sampleRate);
    const double f1 = juce::jmin (20000.0, 0.45 * sampleRate);
    const double duration = numSamples / sampleRate;
    const double k = std::log (f1 / f0);

    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        const double phase = k > 0.0 ? twoPi * f0 * duration / k * (std::exp (t / duration * k) - 1.0)
                                     : twoPi * f0 * t;
        out[i] = (float) (0.5 * std::sin (phase));
    }
}

} // namespace kvn
