/*
 * Sends noise through both filter slots at extreme sample rates, block lengths and settings, and
 * checks the output after every block. The tests only choose the combinations; renderExtreme
 * builds a fresh processor for each one, so no filter state carries over from one to the next.
 */
#include "ProcessorFixture.h"

using namespace kvn;
using namespace kvn::test;

namespace
{
struct Extreme
{
    float freq, res, drive, vol, pan, formant, amount;
};

// Every filter type, at rates from about 1 kHz to 384 kHz and with parameter and modulation values
// at and beyond their limits, must keep the output finite and free of denormals.
void renderExtreme(double rate, int hostBlock, int type, const Extreme& e)
{
    // Prepared for 128 samples whatever hostBlock is, so blocks of 129 and 1000 are longer than
    // announced.
    PreparedProcessor p(rate, 128);
    auto& proc = p.processor;
    proc.filterTree.setProperty("fil1_type", type, nullptr);
    // The second slot takes type 200, or 230 when the first already has 200, so the two slots
    // always differ.
    proc.filterTree.setProperty("fil2_type", type == 200 ? 230 : 200, nullptr);
    for (const auto* slot : { "fil1_", "fil2_" })
    {
        const juce::String prefix(slot);
        setParameter(proc, prefix + "freq", e.freq);
        setParameter(proc, prefix + "res", e.res);
        setParameter(proc, prefix + "drive", e.drive);
        setParameter(proc, prefix + "vol", e.vol);
        setParameter(proc, prefix + "pan", e.pan);
        setParameter(proc, prefix + "formant", e.formant);
    }
    // One source drives all nine destinations with the same amount, which pushes the settings
    // further out together.
    for (auto destination : { ModDestination::Filter1Freq, ModDestination::Filter1Res, ModDestination::Filter1Drive,
                              ModDestination::Filter1Vol, ModDestination::Filter1Pan, ModDestination::Filter1Formant,
                              ModDestination::Filter2Freq, ModDestination::Filter2Res, ModDestination::Filter2Formant })
        proc.modulationData.createModulation(ModSource::Stereo, destination, e.amount);

    // The fixed seed repeats the same noise in every run, so a failure can be reproduced.
    juce::Random random(42);
    juce::AudioBuffer<float> buffer(2, hostBlock);
    for (int block = 0; block < 24; ++block)
    {
        // nextFloat gives 0 up to but not including 1, which becomes -1 to 1, and every fourth
        // block is 8 times louder. An empty block skips the inner loop and is still processed.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < hostBlock; ++i)
                buffer.setSample(channel, i, (random.nextFloat() * 2.0f - 1.0f) * (block % 4 == 0 ? 8.0f : 1.0f));
        p.process(buffer);
        // A failure leaves only this call of renderExtreme; the remaining combinations still run.
        ASSERT_TRUE(allFinite(buffer)) << "rate " << rate << " block " << hostBlock << " type " << type
                                       << " freq " << e.freq << " res " << e.res << " amount " << e.amount;
    }
}
} // namespace

TEST(BadInput, OutputStaysFiniteForEveryTypeRateAndExtreme)
{
    const int types[] = { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180,
                          200, 220, 230, 999 };
    const Extreme extremes[] = {
        { 20000.0f, 1.0f, 1.0f, 15.0f, 1.0f, 1.0f, 3.9f },
        { 20.0f, 1.0f, 0.0f, 15.0f, -1.0f, 0.0f, -3.9f },
        { 20000.0f, 0.0f, 1.0f, -55.0f, 0.0f, 0.5f, 1.21f },
        { 5000.0f, 1.0f, 0.5f, 0.0f, 0.3f, 0.2f, 40.0f },
    };
    // 6 rates, 22 types and 4 extremes make 528 renders.
    for (double rate : { 1000.0, 8000.0, 22050.0, 44100.0, 192000.0, 384000.0 })
        for (int type : types)
            for (const auto& e : extremes)
                renderExtreme(rate, 128, type, e);
}

TEST(BadInput, OddBlockSizesIncludingEmptyAndLongerThanPrepared)
{
    const Extreme e { 20000.0f, 1.0f, 1.0f, 15.0f, 1.0f, 1.0f, 3.9f };
    for (int block : { 0, 1, 31, 33, 129, 1000 })
        for (int type : { 10, 200, 220 })
            renderExtreme(48000.0, block, type, e);
}
