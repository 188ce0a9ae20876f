/*
 * Replaces the global operator new and delete so that heap allocations can be counted, and
 * requires processBlock to make none. allocationsWhileProcessing clears the counter and switches
 * counting on around that single call, so the buffers, MIDI events and documents the tests prepare
 * between blocks are not counted. One test mixes modulation, notes and block lengths, the other
 * forces the curves to be redrawn at their largest size. Where the operators are not replaced,
 * both tests skip.
 */
#include "ProcessorFixture.h"
#include <cstdlib>
#include <new>

// Counts heap allocations made by this thread while counting is switched on. The sanitizers bring
// their own operator new, so the count is only taken in plain builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVANE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The check is nested under defined(__has_feature) because a preprocessor without that feature
// cannot parse the call, even behind an && in the same condition.
#define QUORVANE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef QUORVANE_COUNT_ALLOCATIONS
#define QUORVANE_COUNT_ALLOCATIONS 1
#endif

namespace
{
// Both are thread-local, so counting needs no lock, and both start from constants, so operator new
// can read them even while static objects are being constructed.
thread_local bool counting = false;
thread_local int allocations = 0;
} // namespace

#if QUORVANE_COUNT_ALLOCATIONS
void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    // A request for 0 bytes must still give a usable pointer, while malloc(0) may return null,
    // which would be taken here for exhausted memory.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array counts as one allocation.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        ++allocations;
    // This form reports failure by returning null, where the other one throws.
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Memory from the operators above comes from malloc, so each delete form must end in free. free
// accepts null, and the sized forms can ignore the size.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
#endif

using namespace kvn;
using namespace kvn::test;

namespace
{
int allocationsWhileProcessing(PreparedProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    allocations = 0;
    // Counting is on for the call and nothing else, so the figure belongs to processBlock alone.
    counting = true;
    p.processor.processBlock(buffer, midi);
    counting = false;
    return allocations;
}
} // namespace

TEST(Allocation, ProcessBlockAllocatesNothing)
{
    // A plain if rather than #if keeps the rest of the test compiled in sanitizer builds as well.
    if (! QUORVANE_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocation counting needs the plain operator new";

    PreparedProcessor p(48000.0, 256);
    auto& proc = p.processor;
    proc.miscTree.setProperty("routing", 1, nullptr);
    proc.filterTree.setProperty("fil2_type", 220, nullptr);
    const ModDestination destinations[] = { ModDestination::Filter1Freq, ModDestination::Filter2Res,
                                            ModDestination::Filter1Pan, ModDestination::MSEG2Rate,
                                            ModDestination::MSEG3Scale, ModDestination::Filter2Vol };
    const ModSource sources[] = { ModSource::MSEG1, ModSource::MSEG2, ModSource::MSEG3, ModSource::MSEG4,
                                  ModSource::Stereo, ModSource::MSEG1 };
    // Sources and destinations pair up by index, so MSEG1 is used twice: for Filter1Freq and for
    // Filter2Vol.
    for (int i = 0; i < 6; ++i)
        proc.modulationData.createModulation(sources[i], destinations[i], 0.3f);
    for (int curve = 1; curve <= 4; ++curve)
    {
        setParameter(proc, "mseg" + juce::String(curve) + "_rand", 1.0f);
        setParameter(proc, "mseg" + juce::String(curve) + "_beat", 16.0f);
        // Gives curves 1 to 4 the run values 30, 40, 50 and 60, so each curve runs differently.
        proc.miscTree.setProperty("mseg" + juce::String(curve) + "_run", curve * 10 + 20, nullptr);
    }

    juce::AudioBuffer<float> buffer(2, 256);
    // 773 samples, more than three times the 256 the processor was prepared for.
    juce::AudioBuffer<float> longBuffer(2, 256 * 3 + 5);
    double phase = 0.0;
    int total = 0;
    for (int block = 0; block < 400; ++block)
    {
        juce::MidiBuffer midi;
        // Reserved before counting starts, so small additions to the events during the call would
        // not have to grow the buffer.
        midi.ensureSize(256);
        if (block % 7 == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60 + block % 12, 0.8f), block % 256);
        if (block % 11 == 0)
            midi.addEvent(juce::MidiMessage::noteOff(1, 60 + block % 12), 10);
        if (block % 50 == 0)
            midi.addEvent(juce::MidiMessage::allNotesOff(3), 200);
        // Every twentieth block is the long one, so the length changes in the middle of playing.
        auto& target = block % 20 == 0 ? longBuffer : buffer;
        fillSine(target, 220.0, p.sampleRate, phase);
        total += allocationsWhileProcessing(p, target, midi);
        p.advanceTransport(target.getNumSamples());
    }
    EXPECT_EQ(total, 0);
}

// The largest random shapes (pulse at 32 columns), redrawn right after the curves were replaced
// from documents and on every note, still fit the storage every curve keeps.
TEST(Allocation, CurveRedrawsAfterCurveReplacementAllocateNothing)
{
    if (! QUORVANE_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocation counting needs the plain operator new";

    PreparedProcessor p(48000.0, 256);
    auto& proc = p.processor;
    const int runModes[] = { 20, 30, 40, 50 };
    for (int curve = 0; curve < 4; ++curve)
    {
        const juce::String prefix = "mseg" + juce::String(curve + 1) + "_";
        // Curves 0 to 3 become the source values 100, 200, 300 and 400. A routing is added for
        // each of them, all to the same destination.
        proc.modulationData.createModulation(static_cast<ModSource>((curve + 1) * 100), ModDestination::Filter1Freq, 0.2f);
        setParameter(proc, prefix + "rand", 1.0f);
        setParameter(proc, prefix + "grid_x", 32.0f);
        setParameter(proc, prefix + "grid_y", 1.0f);
        setParameter(proc, prefix + "rate", 50.0f);
        proc.miscTree.setProperty(prefix + "timemode", 10, nullptr);
        proc.miscTree.setProperty(prefix + "run", runModes[curve], nullptr);
        proc.miscTree.setProperty(prefix + "brush", curve == 3 ? 70 : 40, nullptr);
    }

    juce::AudioBuffer<float> buffer(2, 256);
    double phase = 0.0;
    int total = 0;
    for (int block = 0; block < 300; ++block)
    {
        // Every 30 blocks the curves shrink to two points, so later redraws have to grow them
        // again. Parsing and reading allocate freely here because counting is off.
        if (block % 30 == 0)
            for (auto& curve : proc.msegData)
                curve.fromJson(nlohmann::json::parse(R"({"points":[{"x":0,"y":0},{"x":1,"y":1}],"curves":[]})"));
        juce::MidiBuffer midi;
        midi.ensureSize(256);
        if (block % 3 == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, block % 128, 0.8f), 17);
        if (block % 4 == 0)
            midi.addEvent(juce::MidiMessage::noteOff(1, (block + 64) % 128), 100);
        fillSine(buffer, 220.0, p.sampleRate, phase);
        total += allocationsWhileProcessing(p, buffer, midi);
    }
    EXPECT_EQ(total, 0);
    // At 4 points per column, 32 columns give 128 points. The documents leave only 2, so this size
    // can only come from a redraw, and a total of 0 is not the result of idle curves.
    EXPECT_EQ(proc.msegData[0].points.size(), 4u * 32u) << "the redraws did run";
}
