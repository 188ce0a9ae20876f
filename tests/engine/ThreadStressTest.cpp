/*
 * Runs one processor under three threads at once to bring out races. The audio thread renders 3000
 * blocks with MIDI, the reader polls curves and published values, and the test's own thread makes
 * random edits. The audio thread sets the finished flag after its last block, which ends the other
 * two loops. Results are checked after both joins, including that the matrix holds as many rows as
 * there are routings.
 */
#include "ProcessorFixture.h"
#include <atomic>
#include <thread>

using namespace kvn;
using namespace kvn::test;

namespace
{
// Mixes ordinary curves with edge shapes: no points, a lone point, two points at the same x, and a
// point without y. The edit loop draws an index below 6, so that number has to follow the length
// of this list.
const char* const curveDocuments[] = {
    R"({"points":[{"x":0,"y":0},{"x":0.5,"y":1},{"x":1,"y":0}],"curves":[{"curve":0.3},{"curve":-0.4}],)"
    R"("phase_left":0.2,"phase_right":0.7})",
    R"({"points":[],"curves":[]})",
    R"({"points":[{"x":0,"y":1},{"x":0.5,"y":1},{"x":0.5,"y":0},{"x":1,"y":0}],"curves":[]})",
    R"({"points":[{"x":0,"y":0.2}],"curves":[{"curve":1}]})",
    R"({"points":[{"x":0,"y":0},{"x":1}],"curves":[]})",
    R"({"points":[{"x":0,"y":0},{"x":1,"y":1}],"curves":[{"curve":0}],"phase_left":0.5})",
};

// The edit loop draws below 5 for sources and below 7 for destinations; both numbers must match
// these arrays.
const ModSource sources[] = { ModSource::MSEG1, ModSource::MSEG2, ModSource::MSEG3, ModSource::MSEG4, ModSource::Stereo };
const ModDestination destinations[] = { ModDestination::Filter1Freq, ModDestination::Filter2Res,
                                        ModDestination::Filter1Pan,  ModDestination::MSEG1Rate,
                                        ModDestination::MSEG2Scale,  ModDestination::MSEG4Rate,
                                        ModDestination::Filter2Formant };
} // namespace

// One thread processes blocks with MIDI while another edits routings, replaces and edits curves,
// changes the curve settings and asks for realignments, and a third reads curves and published
// values as the editor's surfaces do. Run under ThreadSanitizer and AddressSanitizer in CI.
TEST(ThreadedStress, RoutingAndCurveEditsWhileProcessing)
{
    PreparedProcessor p(48000.0, 128);
    auto& proc = p.processor;
    // Setup is finished before the threads start. The run property becomes 20 for curve 1 and 50
    // for curve 4.
    for (int curve = 1; curve <= 4; ++curve)
    {
        const juce::String prefix = "mseg" + juce::String(curve) + "_";
        setParameter(proc, prefix + "rand", 1.0f);
        setParameter(proc, prefix + "beat", 16.0f);
        setParameter(proc, prefix + "rate", 40.0f);
        proc.miscTree.setProperty(prefix + "run", curve * 10 + 10, nullptr);
    }
    proc.miscTree.setProperty("mseg2_timemode", 10, nullptr);
    proc.modulationData.createModulation(ModSource::MSEG1, ModDestination::Filter1Freq, 0.4f);

    std::atomic<bool> finished { false };
    std::atomic<int> processedBlocks { 0 };
    // A plain bool is enough: the audio thread writes it, and the test reads it after joining that
    // thread.
    bool outputFinite = true;

    std::thread audio([&]
    {
        juce::AudioBuffer<float> buffer(2, 128);
        double tonePhase = 0.0;
        for (int block = 0; block < 3000; ++block)
        {
            juce::MidiBuffer midi;
            // Notes start at multiples of five, from 40 to 65, at an offset that stays inside the
            // 128-sample block.
            if (block % 5 == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 40 + block % 30, 0.7f), block % 128);
            // Some releases match a started note and some do not: block 35 releases 55, begun at
            // block 15, while block 7 releases 57, which is never started.
            if (block % 7 == 0)
                midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (block + 10) % 30), 64);
            if (block % 97 == 0)
                midi.addEvent(juce::MidiMessage::allNotesOff(2), 3);
            fillSine(buffer, 330.0, p.sampleRate, tonePhase);
            proc.processBlock(buffer, midi);
            p.advanceTransport(128);
            outputFinite = outputFinite && allFinite(buffer);
            processedBlocks.store(block + 1);
        }
        finished.store(true);
    });

    std::thread reader([&]
    {
        // Adding the values up and checking the sum gives the reads a use, so they cannot be
        // optimised away.
        float sum = 0.0f;
        while (! finished.load())
            for (int curve = 0; curve < 4; ++curve)
            {
                sum += proc.msegData[curve].evaluateSample(proc.msegs[curve].currentPhase[0].load());
                sum += proc.msegs[curve].currentSpeed[1].load() + proc.msegs[curve].modulatedScale[0].load();
                // Reads and clears the flag in one atomic step, competing with whoever sets it.
                proc.msegs[curve].curveChanged.exchange(false);
                // Held while walking the points, since the edit thread replaces and adds them. It
                // is taken after evaluateSample has returned, because a juce::SpinLock is not
                // re-entrant.
                const juce::SpinLock::ScopedLockType lock(proc.msegData[curve].lock);
                for (const auto& point : proc.msegData[curve].points)
                    sum += point.y;
            }
        EXPECT_TRUE(std::isfinite(sum));
    });

    // The fixed seed repeats the same sequence of draws, but how many are used depends on how long
    // the audio thread takes.
    juce::Random random(7);
    int edits = 0;
    while (! finished.load())
    {
        const auto source = sources[random.nextInt(5)];
        const auto destination = destinations[random.nextInt(7)];
        // Draws 0 to 8; the default branch handles 8.
        switch (random.nextInt(9))
        {
            case 0: proc.modulationData.createModulation(source, destination, random.nextFloat() - 0.5f); break;
            case 1: proc.modulationData.createOrEditModulation(source, destination, random.nextFloat()); break;
            case 2: proc.modulationData.deleteModulation(source, destination); break;
            case 3:
            {
                auto& curve = proc.msegData[random.nextInt(4)];
                // A document the parser or the curve rejects is part of the test: the exception is
                // dropped and the edits go on.
                try
                {
                    curve.fromJson(nlohmann::json::parse(curveDocuments[random.nextInt(6)]));
                }
                catch (const nlohmann::json::exception&)
                {
                }
                break;
            }
            case 4:
            {
                auto& curve = proc.msegData[random.nextInt(4)];
                size_t index = 0;
                {
                    // The inner block frees the lock before addPoint is called, as a callee taking
                    // the same lock would spin forever. Three points give index 1, an empty curve
                    // gives 0.
                    const juce::SpinLock::ScopedLockType lock(curve.lock);
                    index = curve.points.size() / 2;
                }
                curve.addPoint(0.5f, random.nextFloat(), index);
                nlohmann::json document;
                curve.toJson(document);
                break;
            }
            case 5:
            {
                const int brushes[] = { 10, 20, 30, 40, 50, 60, 70, 25 };
                proc.miscTree.setProperty("mseg" + juce::String(random.nextInt(4) + 1) + "_brush",
                                          brushes[random.nextInt(8)], nullptr);
                break;
            }
            case 6:
                proc.miscTree.setProperty("mseg" + juce::String(random.nextInt(4) + 1) + "_run",
                                          10 * (random.nextInt(6) + 1), nullptr);
                break;
            case 7:
                setParameter(proc, "mseg" + juce::String(random.nextInt(4) + 1) + "_grid_x",
                             (float) (random.nextInt(32) + 1));
                break;
            default:
                // Two separate draws, so the realignment and the moved markers may land on
                // different curves.
                proc.msegs[random.nextInt(4)].requestRightPhaseRealign();
                proc.msegs[random.nextInt(4)].markersMoved.store(true);
                break;
        }
        ++edits;
    }
    audio.join();
    reader.join();

    EXPECT_EQ(processedBlocks.load(), 3000);
    // Guards against a run in which the edits hardly overlapped the processing and the test would
    // prove little.
    EXPECT_GT(edits, 100);
    EXPECT_TRUE(outputFinite);
    const juce::SpinLock::ScopedLockType lock(proc.modMatrix.matrixLock);
    EXPECT_EQ(proc.modMatrix.matrixRows.size(), proc.modulationData.routings.size());
}
