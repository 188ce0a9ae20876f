/*
 * Runs one curve generator of a prepared processor block by block and checks its positions,
 * speeds, output, held notes and redraw flag. Settings go in through the processor's parameters
 * and property tree, while transport, MIDI and modulation are supplied directly by the rig.
 * Position, tempo, smoothing and held notes carry over from one run to the next, so the order of
 * calls inside a test is part of what it checks. Many expected numbers rest on the generator
 * working in steps of 32 samples, with MIDI and smoothing applied per step.
 */
#include "../ProcessorFixture.h"
#include <cmath>

using namespace kvn;
using namespace kvn::test;

namespace
{
// Curve generator 1 of a prepared processor, driven directly with its own transport, MIDI and
// modulation inputs.
struct GeneratorRig
{
    explicit GeneratorRig(double sampleRate = 48000.0, int blockSize = 512) : p(sampleRate, blockSize)
    {
        // Without this flag the generator outputs silence and its position stands still, so every
        // test would see zeros.
        mseg.inUse = true;
    }

    void misc(const char* suffix, const juce::var& value)
    {
        p.processor.miscTree.setProperty(juce::String("mseg1_") + suffix, value, nullptr);
    }
    void param(const char* suffix, float value) { setParameter(p.processor, juce::String("mseg1_") + suffix, value); }

    // Hertz time mode at the given rate, in the given run mode.
    void useHertz(int runMode, float rateHz = 1.0f)
    {
        misc("timemode", 10);
        misc("run", runMode);
        param("rate", rateHz);
    }

    void constantCurve(float value)
    {
        // Two points enclose one segment, hence the single curvature entry. With equal ends the
        // output no longer depends on the position, which isolates gate, smoothing and scale.
        curve.points = { { 0.0f, value }, { 1.0f, value } };
        curve.curvatures = { { 0.0f } };
    }

    // Processes one block; the MIDI must be handed over before processBlock so that its events act
    // in this block. The calls here keep numSamples within the block size the rig was built with.
    void run(int numSamples, const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> audio(2, numSamples);
        audio.clear();
        juce::dsp::AudioBlock<float> block(audio);
        mseg.setMidiBuffer(midi, numSamples);
        mseg.processBlock(block, &p.playHead);
    }

    // Runs `blocks` blocks, counting the redraws and the left position's wraps.
    void runCounting(int blocks, int blockSize, int& redraws, int& leftWraps)
    {
        for (int block = 0; block < blocks; ++block)
        {
            // A wrap shows as a position lower than before the block. This sees at most one wrap
            // per block, so blocks must be much shorter than a cycle: at 50 Hz, 32 samples advance
            // it by 0.033.
            const float before = mseg.currentPhase[0].load();
            run(blockSize);
            leftWraps += mseg.currentPhase[0].load() < before;
            // Reading and clearing in one step lets each block report only its own redraw.
            redraws += mseg.curveChanged.exchange(false);
        }
    }

    void rateModulation(float left, float right) { fill(p.processor.modMatrix.destinations.mseg1Rate, left, right); }
    void scaleModulation(float left, float right) { fill(p.processor.modMatrix.destinations.mseg1Scale, left, right); }

    static void fill(juce::AudioBuffer<float>& buffer, float left, float right)
    {
        juce::FloatVectorOperations::fill(buffer.getWritePointer(0), left, buffer.getNumSamples());
        juce::FloatVectorOperations::fill(buffer.getWritePointer(1), right, buffer.getNumSamples());
    }

    float out(int channel, int sample) const { return mseg.output.getSample(channel, sample); }

    // Must stay declared before the two references, which bind to objects inside it. Index 0 there
    // belongs to the "mseg1_" names used above.
    PreparedProcessor p;
    MSEG& mseg = p.processor.msegs[0];
    ThreadSafeMSEGData& curve = p.processor.msegData[0];
};

juce::MidiBuffer events(std::initializer_list<std::pair<juce::MidiMessage, int>> list)
{
    juce::MidiBuffer midi;
    for (const auto& [message, position] : list)
        midi.addEvent(message, position);
    return midi;
}

float wrapped(double phase)
{
    // Brings any value into one cycle, including negative differences: -0.1 becomes 0.9.
    return (float) (phase - std::floor(phase));
}
} // namespace

TEST(MSEG, UnusedGeneratorIsSilentAndStill)
{
    GeneratorRig rig;
    rig.misc("run", 20);
    rig.run(512);
    ASSERT_TRUE(rig.mseg.isRunning.load());
    // A position above zero is needed here; otherwise a generator that resets when unused would
    // look the same as one that stands still.
    const float position = rig.mseg.currentPhase[0];
    ASSERT_GT(position, 0.0f);

    rig.mseg.inUse = false;
    rig.run(512);
    EXPECT_FALSE(rig.mseg.isRunning.load());
    EXPECT_TRUE(rig.mseg.output.hasBeenCleared());
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ(rig.out(0, i), 0.0f);
    EXPECT_EQ(rig.mseg.phase[0], position);
    EXPECT_EQ(rig.mseg.currentPhase[0].load(), position);
}

TEST(MSEG, HertzModeRunsAtTheRateAndItsModulation)
{
    GeneratorRig rig(48000.0, 480);
    rig.useHertz(20, 1.0f);
    // 480 samples at 1 Hz are 0.01 of a cycle, so 50 blocks reach the middle.
    for (int block = 0; block < 50; ++block)
        rig.run(480);
    EXPECT_NEAR(rig.mseg.currentPhase[0], 0.5f, 1e-4f);
    for (int block = 0; block < 50; ++block)
        rig.run(480);
    // After a full cycle the position may be just above 0 or just below 1. Adding half a cycle
    // before wrapping moves both to around 0.5, where they compare as close.
    EXPECT_NEAR(wrapped(rig.mseg.currentPhase[0] + 0.5), 0.5f, 1e-4f) << "one cycle after 48000 samples";
    EXPECT_NEAR(wrapped(rig.mseg.currentPhase[1] + 0.5), 0.5f, 1e-4f);

    // r = 1/3 on the left gives 10^(3r) = 10 times the speed.
    const float startLeft = rig.mseg.phase[0];
    const float startRight = rig.mseg.phase[1];
    rig.rateModulation(1.0f / 3.0f, 0.0f);
    // Five blocks are 0.05 of a cycle at 1 Hz: the left side, ten times faster, covers 0.5, while
    // the unmodulated right covers 0.05.
    for (int block = 0; block < 5; ++block)
        rig.run(480);
    EXPECT_NEAR(wrapped(rig.mseg.phase[0] - startLeft), 0.5f, 1e-3f);
    EXPECT_NEAR(wrapped(rig.mseg.phase[1] - startRight), 0.05f, 1e-4f);
    EXPECT_NEAR(rig.mseg.currentSpeed[0], 10.0f, 1e-4f);
    EXPECT_NEAR(rig.mseg.currentSpeed[1], 1.0f, 1e-6f);
    EXPECT_NEAR(rig.mseg.modulatedRate[0], 10.0f, 1e-4f);
    EXPECT_NEAR(rig.mseg.modulatedRate[1], 1.0f, 1e-6f);
}

TEST(MSEG, TempoModesFollowTheBeatDivisors)
{
    // Cycles per second are tempo / divisor * multiplier. Beat 11 at 120 BPM gives 120 / 60 = 2,
    // and time mode 40 raises that to 3.
    const double divisors[] = { 3840, 1920, 960, 720, 480, 360, 240, 180, 120, 90, 60, 45, 30, 22.5, 15, 7.5 };
    struct TimeMode
    {
        int value;
        double multiplier;
    };
    const TimeMode modes[] = { { 20, 1.0 }, { 30, 2.0 / 3.0 }, { 40, 1.5 } };
    for (const auto& mode : modes)
        for (int beat = 1; beat <= 16; ++beat)
        {
            GeneratorRig rig;
            rig.misc("timemode", mode.value);
            rig.param("beat", (float) beat);
            rig.p.playHead.set(120.0, 0.0, true, 48000.0);
            rig.run(512);
            const double rate = 120.0 / divisors[beat - 1] * mode.multiplier;
            // The tolerance is relative because the rates span from about 0.02 to 24 cycles per
            // second.
            EXPECT_NEAR(rig.mseg.currentSpeed[0], rate, rate * 1e-6) << "beat " << beat << " mode " << mode.value;
            EXPECT_NEAR(rig.mseg.currentPhase[0], wrapped(rate * 512.0 / 48000.0), 1e-5)
                << "beat " << beat << " mode " << mode.value;
            EXPECT_EQ(rig.mseg.modulatedBeat[0].load(), (float) beat);
        }

    GeneratorRig rig;
    rig.param("beat", 11.0f);
    rig.run(512);
    EXPECT_FLOAT_EQ(rig.mseg.currentSpeed[0], 2.0f);
    rig.misc("timemode", 40);
    rig.run(512);
    EXPECT_FLOAT_EQ(rig.mseg.currentSpeed[0], 3.0f);
}

TEST(MSEG, TempoComesFromTheHostOrFallsBack)
{
    GeneratorRig rig;
    rig.param("beat", 11.0f);
    rig.p.playHead.set(90.0, 0.0, true, 48000.0);
    rig.run(512);
    EXPECT_FLOAT_EQ(rig.mseg.currentSpeed[0], 1.5f);

    // Without a position the last tempo stays.
    rig.p.playHead.hasPosition = false;
    rig.run(512);
    EXPECT_FLOAT_EQ(rig.mseg.currentSpeed[0], 1.5f);

    // A position without a tempo (or with a meaningless one) means 120.
    for (double badTempo : { 0.0, -5.0, std::nan("") })
    {
        rig.p.playHead.hasPosition = true;
        // Each round first runs at a valid 90 BPM, so the expected 2.0 must come from the fallback
        // and not from the round before.
        rig.p.playHead.set(90.0, 0.0, true, 48000.0);
        rig.run(512);
        rig.p.playHead.info.setBpm(badTempo);
        rig.run(512);
        EXPECT_FLOAT_EQ(rig.mseg.currentSpeed[0], 2.0f) << badTempo;
    }
    rig.p.playHead.info.setBpm(juce::nullopt);
    rig.run(512);
    EXPECT_FLOAT_EQ(rig.mseg.currentSpeed[0], 2.0f);
    EXPECT_TRUE(std::isfinite(rig.mseg.currentPhase[0].load()));
}

TEST(MSEG, TempoRateModulationShiftsByWholeBeats)
{
    struct Case
    {
        float r, speed, beat;
    };
    // The shift is r * 10 without its fraction, at most 100, and each beat doubles or halves the
    // speed. From beat 11 at speed 2, r = 0.1 gives beat 12 at 4, r = 0.06 gives 0.6 and so no
    // shift, and r = 1000 stops at 100 beats.
    const Case cases[] = { { 0.1f, 4.0f, 12.0f }, { -0.1f, 1.0f, 10.0f }, { 0.06f, 2.0f, 11.0f },
                           { 0.0f, 2.0f, 11.0f }, { 1000.0f, 2.0f * std::exp2(100.0f), 111.0f } };
    for (const auto& c : cases)
    {
        GeneratorRig rig;
        rig.param("beat", 11.0f);
        rig.misc("run", 20);
        rig.rateModulation(c.r, c.r);
        rig.run(512);
        EXPECT_FLOAT_EQ(rig.mseg.currentSpeed[0], c.speed) << c.r;
        EXPECT_FLOAT_EQ(rig.mseg.modulatedBeat[1], c.beat) << c.r;
        EXPECT_TRUE(std::isfinite(rig.mseg.currentPhase[0].load()));
        EXPECT_LT(rig.mseg.currentPhase[0].load(), 1.0f);
    }
}

TEST(MSEG, SyncToTrackFollowsTheHostTime)
{
    GeneratorRig rig;
    rig.param("beat", 11.0f);
    rig.curve.phaseLeft = 0.25f;
    struct Step
    {
        double seconds;
        bool playing;
        double expectedLeft, expectedRight;
    };
    // The position is 2 * seconds plus the side's offset, wrapped. At 0.9 s that is 1.8, so 0.8 on
    // the right and 1.05, or 0.05, on the left. Only a playing host adds the block's own advance;
    // the repeated stopped step shows that nothing drifts.
    const double advance = 2.0 * 512.0 / 48000.0;
    const Step steps[] = {
        { 0.3, false, 0.85, 0.6 },
        { 0.3, false, 0.85, 0.6 },
        { 0.9, false, 0.05, 0.8 },
        { 0.1, true, 0.45 + advance, 0.2 + advance },
        { 1.2, true, 0.65 + advance, 0.4 + advance },
    };
    for (const auto& step : steps)
    {
        rig.p.playHead.set(120.0, step.seconds, step.playing, 48000.0);
        rig.run(512);
        EXPECT_NEAR(rig.mseg.currentPhase[0], step.expectedLeft, 1e-5) << step.seconds;
        EXPECT_NEAR(rig.mseg.currentPhase[1], step.expectedRight, 1e-5) << step.seconds;
    }
    rig.p.playHead.hasPosition = false;
    rig.run(512);
    EXPECT_NEAR(rig.mseg.currentPhase[1], 0.0, 1e-5) << "no position: t = 0.5, no advance";
}

TEST(MSEG, RunModesDecideWhichNotesRestart)
{
    struct Case
    {
        int runMode;
        bool firstRestarts, secondRestarts;
    };
    // The second note arrives while the first is still held. Mode 40 therefore restarts on the
    // first only, modes 30, 50 and 60 on both, and modes 10 and 20 on neither.
    const Case cases[] = { { 10, false, false }, { 20, false, false }, { 30, true, true },
                           { 40, true, false },  { 50, true, true },   { 60, true, true } };
    for (const auto& c : cases)
    {
        GeneratorRig rig(48000.0, 32);
        rig.useHertz(c.runMode, 7.0f);
        rig.param("rand", 1.0f);
        rig.curve.phaseLeft = 0.1f;
        rig.curve.phaseRight = 0.3f;
        // The note falls in the block's only step, which restarts at the offset and then still
        // advances once: 7 * 32 / 48000, about 0.0047. That is far above the 1e-5 tolerance, so
        // sitting at the bare offset does not count as a restart.
        const float advance = 7.0f * 32.0f / 48000.0f;

        for (int note = 0; note < 2; ++note)
        {
            rig.p.playHead.set(120.0, 0.05, true, 48000.0);
            for (int block = 0; block < 40; ++block)
                rig.run(32);
            // Cleared just before the note, so the flag can only come from the block that contains
            // it.
            rig.mseg.curveChanged = false;
            rig.run(32, events({ { juce::MidiMessage::noteOn(1, 60 + note, 0.8f), 5 } }));
            const bool restarts = note == 0 ? c.firstRestarts : c.secondRestarts;
            const bool atOffset = std::abs(rig.mseg.currentPhase[0] - (0.1f + advance)) < 1e-5f
                                  && std::abs(rig.mseg.currentPhase[1] - (0.3f + advance)) < 1e-5f;
            EXPECT_EQ(atOffset, restarts) << "run mode " << c.runMode << " note " << note;
            EXPECT_EQ(rig.mseg.curveChanged.load(), restarts) << "a restart redraws when random is on";
        }
        // Held notes are tracked in every run mode, even where they do not restart anything.
        EXPECT_EQ(rig.mseg.heldNotes, (std::vector<uint8_t> { 60, 61 })) << c.runMode;
    }
}

TEST(MSEG, KeyGateOpensWhileNotesAreHeld)
{
    GeneratorRig rig(48000.0, 64);
    rig.useHertz(50);
    rig.constantCurve(1.0f);
    rig.curve.phaseLeft = 0.1f;
    rig.curve.phaseRight = 0.3f;

    // Looks at sample 32, the second step of the block. A closed gate must give zero output and
    // speed and also return both positions to their offsets.
    auto runAndCheck = [&rig](const juce::MidiBuffer& midi, bool open, const char* what)
    {
        rig.run(64, midi);
        EXPECT_EQ(rig.out(0, 32) > 0.0f, open) << what;
        EXPECT_EQ(rig.out(1, 32) > 0.0f, open) << what;
        EXPECT_EQ(rig.mseg.currentSpeed[0].load() > 0.0f, open) << what;
        if (! open)
        {
            EXPECT_FLOAT_EQ(rig.mseg.currentPhase[0], 0.1f) << what;
            EXPECT_FLOAT_EQ(rig.mseg.currentPhase[1], 0.3f) << what;
        }
    };
    runAndCheck({}, false, "no note");
    runAndCheck(events({ { juce::MidiMessage::noteOn(1, 60, 0.5f), 0 } }), true, "note on");
    runAndCheck(events({ { juce::MidiMessage::noteOn(2, 64, 0.5f), 0 } }), true, "second note");
    runAndCheck(events({ { juce::MidiMessage::noteOff(1, 60), 0 } }), true, "one of two released");
    // Note 64 was started on channel 2 and is released on channel 1, so held notes are matched by
    // number alone.
    runAndCheck(events({ { juce::MidiMessage::noteOn(1, 64, 0.0f), 0 } }), false, "velocity 0 releases");
    runAndCheck(events({ { juce::MidiMessage::noteOn(1, 60, 0.5f), 0 }, { juce::MidiMessage::noteOn(1, 61, 0.5f), 1 } }),
                true, "two notes");
    // The held notes came in on channel 1; the message clears them whatever channel it names.
    runAndCheck(events({ { juce::MidiMessage::allNotesOff(5), 0 } }), false, "all notes off on channel 5");
    runAndCheck(events({ { juce::MidiMessage::noteOn(1, 60, 0.5f), 0 } }), true, "note on again");
    runAndCheck(events({ { juce::MidiMessage::allSoundOff(16), 0 } }), false, "all sound off");
    EXPECT_TRUE(rig.mseg.heldNotes.empty());
}

TEST(MSEG, MidiEventsActAtTheirOwnStep)
{
    GeneratorRig rig(48000.0, 512);
    rig.useHertz(50);
    rig.constantCurve(1.0f);
    // The largest change per 32-sample step without smoothing, about 0.133. The output climbs by
    // this amount towards the curve's 1.
    const float d = 6400.0f / 48000.0f;

    // The event at 300 lies in the step from 288 to 319 and acts from 288; the one at 400 acts
    // from 384. The one at 600 is beyond the 512 samples.
    rig.run(512, events({ { juce::MidiMessage::noteOn(1, 60, 0.5f), 300 },
                          { juce::MidiMessage::noteOff(1, 60), 400 },
                          { juce::MidiMessage::noteOn(1, 70, 0.5f), 600 } }));
    for (int pos = 0; pos < 288; pos += 32)
        EXPECT_EQ(rig.out(0, pos), 0.0f) << pos;
    EXPECT_NEAR(rig.out(0, 288), d, 1e-6f);
    EXPECT_NEAR(rig.out(0, 320), 2.0f * d, 1e-6f);
    EXPECT_NEAR(rig.out(0, 352), 3.0f * d, 1e-6f);
    // A closing gate skips the smoothing: the output drops from three steps' height straight to 0.
    for (int pos = 384; pos < 512; pos += 32)
        EXPECT_EQ(rig.out(0, pos), 0.0f) << pos;
    EXPECT_TRUE(rig.mseg.heldNotes.empty()) << "an event past the block is not taken";

    // The last, shorter step of a block takes the events up to the block's end.
    rig.run(100, events({ { juce::MidiMessage::noteOn(1, 62, 0.5f), 99 } }));
    EXPECT_EQ(rig.out(0, 64), 0.0f);
    EXPECT_GT(rig.out(0, 96), 0.0f);
    EXPECT_EQ(rig.mseg.heldNotes, std::vector<uint8_t> { 62 });
}

TEST(MSEG, OneShotStopsAtTheEndOfTheCycle)
{
    GeneratorRig rig(48000.0, 480);
    rig.useHertz(60, 10.0f);
    rig.run(480, events({ { juce::MidiMessage::noteOn(1, 60, 0.5f), 0 } }));
    // Each block is 0.1 of a cycle, so these 21 blocks would cover 2.1 cycles if the generator did
    // not stop. It rests just below 1, since 1 would wrap to 0.
    for (int block = 0; block < 20; ++block)
        rig.run(480);
    EXPECT_FLOAT_EQ(rig.mseg.currentPhase[0], 0.999999f);
    EXPECT_FLOAT_EQ(rig.mseg.currentPhase[1], 0.999999f);
    EXPECT_NEAR(rig.out(0, 448), 0.999999f, 1e-6f) << "holds the curve's last value";

    rig.run(480, events({ { juce::MidiMessage::noteOn(1, 61, 0.5f), 0 } }));
    EXPECT_LT(rig.mseg.currentPhase[0], 0.2f) << "the next note starts it again";
}

TEST(MSEG, SmoothingLimitsTheChangePerStep)
{
    struct Case
    {
        double sampleRate;
        float smooth;
        float expectedStep;
    };
    // The step is 6400 / (sample rate * (1 + smooth)). With smooth 100 at 48 kHz that is 0.13333 /
    // 101 = 0.00132, and with 9 at 44.1 kHz it is 0.145125 / 10.
    const Case cases[] = { { 48000.0, 0.0f, 0.133333f }, { 48000.0, 100.0f, 0.00132013f }, { 44100.0, 9.0f, 0.0145125f } };
    for (const auto& c : cases)
    {
        GeneratorRig rig(c.sampleRate, 64);
        rig.misc("run", 20);
        rig.param("smooth", c.smooth);
        rig.constantCurve(1.0f);
        rig.run(64);
        EXPECT_NEAR(rig.out(0, 0), c.expectedStep, 1e-6f) << c.smooth;
        EXPECT_NEAR(rig.out(1, 32), 2.0f * c.expectedStep, 2e-6f) << c.smooth;
        // The two steps so far left the output at twice the step size, so one step down lands on a
        // single step size.
        rig.constantCurve(0.0f);
        rig.run(64);
        EXPECT_NEAR(rig.out(0, 0), c.expectedStep, 2e-6f) << "falls at the same rate";
    }
}

TEST(MSEG, ScaleAndPolarityShapeTheOutput)
{
    GeneratorRig rig(48000.0, 128);
    rig.misc("run", 20);
    rig.constantCurve(0.25f);
    rig.scaleModulation(0.6f, -0.6f);
    rig.run(128);
    EXPECT_FLOAT_EQ(rig.mseg.modulatedScale[0], 2.0f);
    EXPECT_FLOAT_EQ(rig.mseg.modulatedScale[1], 0.0f);
    // Read late in the block because the smoothed curve value needs two steps to reach 0.25.
    // Doubled by the scale it gives 0.5.
    EXPECT_FLOAT_EQ(rig.out(0, 96), 0.5f);
    EXPECT_FLOAT_EQ(rig.out(1, 96), 0.0f);

    rig.scaleModulation(0.0f, 0.0f);
    rig.misc("bi", 1);
    rig.run(128);
    // Bipolar output is 2 * 0.25 - 1 = -0.5. It is there at sample 0, with no ramp from 0.5,
    // because polarity and scale apply after the smoothing.
    EXPECT_FLOAT_EQ(rig.out(0, 0), -0.5f);
    EXPECT_FLOAT_EQ(rig.out(1, 96), -0.5f);
    rig.misc("bi", 2);
    rig.run(128);
    EXPECT_FLOAT_EQ(rig.out(0, 0), 0.25f);
}

TEST(MSEG, RedrawsOncePerCompletedLeftCycle)
{
    GeneratorRig rig(48000.0, 32);
    rig.useHertz(20, 50.0f);
    rig.param("rand", 1.0f);
    rig.curve.phaseRight = 0.5f;
    // Half a cycle apart, the two sides wrap in different blocks, so a redraw wrongly tied to the
    // right side would raise the count.
    rig.mseg.phase[1] = 0.5f;
    int redraws = 0, leftWraps = 0;
    // 310 blocks at 1/30 of a cycle each are 10.3 cycles, which gives ten wraps.
    rig.runCounting(310, 32, redraws, leftWraps);
    EXPECT_EQ(leftWraps, 10);
    EXPECT_EQ(redraws, leftWraps);

    rig.param("rand", 0.0f);
    redraws = leftWraps = 0;
    rig.runCounting(100, 32, redraws, leftWraps);
    EXPECT_GT(leftWraps, 0);
    EXPECT_EQ(redraws, 0);

    // Sync to track: one redraw each time the host's position starts a new cycle.
    rig.param("rand", 1.0f);
    rig.misc("run", 10);
    rig.misc("timemode", 20);
    rig.param("beat", 16.0f);
    rig.p.playHead.set(120.0, 0.0, true, 48000.0);
    rig.run(32);
    // The jump from the free-running position to the host's may itself raise the flag, so counting
    // starts after this block.
    rig.mseg.curveChanged = false;
    redraws = leftWraps = 0;
    // Beat 16 at 120 BPM is 16 cycles per second. The last block starts at 0.246 s, or 3.94
    // cycles, so three new cycles begin.
    for (int block = 1; block < 370; ++block)
    {
        rig.p.playHead.set(120.0, block * 32.0 / 48000.0, true, 48000.0);
        const float before = rig.mseg.currentPhase[0];
        rig.run(32);
        leftWraps += rig.mseg.currentPhase[0] < before;
        redraws += rig.mseg.curveChanged.exchange(false);
    }
    EXPECT_EQ(leftWraps, 3);
    EXPECT_EQ(redraws, 3);
}

TEST(MSEG, MiscSettingsReachTheGenerator)
{
    GeneratorRig rig;
    auto& mseg = rig.mseg;
    struct TimeModeCase
    {
        juce::var value;
        bool tempoSync;
        float multiplier;
    };
    // The rows depend on their order. 99 names no time mode and leaves the previous row's values,
    // and 10.7 counts as 10, which turns tempo sync off but keeps the 2/3 set just before.
    const TimeModeCase timeModes[] = { { 10, false, 1.0f }, { 40, true, 1.5f }, { 99, true, 1.5f },
                                       { 30.0, true, 2.0f / 3.0f }, { 10.7, false, 2.0f / 3.0f },
                                       { 20, true, 1.0f } };
    for (const auto& c : timeModes)
    {
        rig.misc("timemode", c.value);
        EXPECT_EQ(mseg.tempoSync.load(), c.tempoSync) << c.value.toString();
        EXPECT_FLOAT_EQ(mseg.tempoMultiplier.load(), c.multiplier) << c.value.toString();
    }

    rig.misc("bi", 1);
    EXPECT_TRUE(mseg.bipolar.load());
    rig.misc("bi", 2);
    EXPECT_FALSE(mseg.bipolar.load());
    rig.misc("run", 30.0);
    EXPECT_EQ(mseg.runMode.load(), 30);
    EXPECT_FALSE(mseg.syncToTrack.load());
    rig.misc("run", 10);
    EXPECT_TRUE(mseg.syncToTrack.load());

    rig.misc("brush", 40.0);
    EXPECT_EQ(rig.curve.brushMode, BrushMode::Pulse);
    rig.misc("brush", 1e12);
    EXPECT_EQ(rig.curve.brushMode, BrushMode::Pulse) << "a number that names no brush is not taken";

    // Another curve's settings belong to that curve's generator.
    auto& misc = rig.p.processor.miscTree;
    misc.setProperty("mseg2_run", 50, nullptr);
    misc.setProperty("mseg2_brush", 60, nullptr);
    misc.setProperty("mseg2_bi", 1, nullptr);
    EXPECT_EQ(mseg.runMode.load(), 10);
    EXPECT_FALSE(mseg.bipolar.load());
    EXPECT_EQ(rig.p.processor.msegs[1].runMode.load(), 50);
    EXPECT_EQ(rig.p.processor.msegData[1].brushMode, BrushMode::Ramp);
}

TEST(MSEG, UnknownBrushEmptiesTheCurveAndEveryoneCopes)
{
    GeneratorRig rig(48000.0, 32);
    rig.useHertz(20, 50.0f);
    rig.misc("bi", 1);
    rig.param("rand", 1.0f);
    // A stored number that names no brush (a damaged preset) is not taken: the redraws go on with
    // the brush the curve had.
    rig.misc("brush", 40);
    rig.misc("brush", 25);
    EXPECT_EQ(rig.curve.brushMode, BrushMode::Pulse);
    int redraws = 0, leftWraps = 0;
    // 60 blocks at 50 Hz are two cycles, enough for at least one redraw.
    rig.runCounting(60, 32, redraws, leftWraps);
    ASSERT_GT(redraws, 0);
    EXPECT_FALSE(rig.curve.points.empty());

    // A curve whose own brush is unknown is redrawn empty, and every reader copes.
    {
        const juce::SpinLock::ScopedLockType scope(rig.curve.lock);
        rig.curve.brushMode = static_cast<BrushMode>(25);
    }
    redraws = 0;
    rig.runCounting(60, 32, redraws, leftWraps);
    ASSERT_GT(redraws, 0);
    EXPECT_TRUE(rig.curve.points.empty());
    EXPECT_EQ(rig.curve.evaluateSample(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(rig.out(0, 0), -1.0f) << "an empty curve gives offset · scale";
    nlohmann::json document;
    rig.curve.toJson(document);
    EXPECT_TRUE(document["points"].empty());

    rig.misc("brush", 10);
    rig.mseg.curveChanged = false;
    // Stops at the first redraw, so the points checked below come from exactly one pass of the new
    // brush. The limit of two cycles ends the loop if no redraw comes.
    for (int block = 0; block < 60 && ! rig.mseg.curveChanged.load(); ++block)
        rig.run(32);
    ASSERT_TRUE(rig.mseg.curveChanged.load());
    EXPECT_EQ(rig.curve.points.size(), 9u) << "the default grid of 8 columns";
    EXPECT_EQ(rig.curve.points.front().y, 0.0f) << "continues from the empty curve's 0";
}

TEST(MSEG, RightPositionRealignsInFreeRunningOnly)
{
    enum class Trigger { Markers, Request };
    for (Trigger trigger : { Trigger::Markers, Trigger::Request })
        for (int runMode : { 20, 30 })
        {
            GeneratorRig rig(48000.0, 32);
            // At 0.01 Hz a block advances the position by less than 1e-5, so the results show the
            // realignment alone.
            rig.useHertz(runMode, 0.01f);
            rig.curve.phaseLeft = 0.1f;
            rig.curve.phaseRight = 0.4f;
            rig.mseg.phase[0] = 0.9f;
            rig.mseg.phase[1] = 0.0f;
            if (trigger == Trigger::Markers)
                rig.mseg.markersMoved = true;
            else
                rig.mseg.requestRightPhaseRealign();
            rig.run(32);
            // Realigning puts the right side at the left position plus the difference of the
            // offsets: 0.9 + 0.4 - 0.1 = 1.2, wrapped to 0.2. In mode 30 it stays where it was.
            const float expectedRight = runMode == 20 ? 0.2f : 0.0f;
            EXPECT_NEAR(rig.mseg.phase[1], expectedRight, 1e-4f) << runMode;
            EXPECT_FALSE(rig.mseg.markersMoved.load());

            // A request is used up even where it does not apply.
            rig.mseg.phase[1] = 0.0f;
            rig.misc("run", 20);
            rig.run(32);
            // A request still pending would act now that the mode is 20 and move the right side to
            // 0.2 again.
            EXPECT_NEAR(rig.mseg.phase[1], 0.0f, 1e-4f);
        }
}
