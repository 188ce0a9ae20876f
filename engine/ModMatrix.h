#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace kvn
{
enum class ModSource : int32_t
{
    None = 50,
    MSEG1 = 100,
    MSEG2 = 200,
    MSEG3 = 300,
    MSEG4 = 400,
    Stereo = 500
};

enum class ModDestination : int32_t
{
    None = 50,
    DryWet = 1000,
    Filter1Freq = 2100,
    Filter2Freq = 2200,
    Filter1Res = 2300,
    Filter2Res = 2400,
    Filter1Drive = 2500,
    Filter2Drive = 2600,
    Filter1Vol = 2700,
    Filter2Vol = 2800,
    Filter1Pan = 2900,
    Filter2Pan = 3000,
    Filter1Formant = 3010,
    Filter2Formant = 3020,
    MSEG1Rate = 3400,
    MSEG1Scale = 3600,
    MSEG2Rate = 3700,
    MSEG2Scale = 3900,
    MSEG3Rate = 4000,
    MSEG3Scale = 4200,
    MSEG4Rate = 4300,
    MSEG4Scale = 4500
};

juce::String getModSourceName(ModSource source);
juce::String getModDestinationName(ModDestination destination);

// The six modulation inputs of one filter slot.
struct ModDestFilter
{
    juce::AudioBuffer<float> freq, formant, res, drive, vol, pan;
};

struct ModDestinations
{
    ModDestFilter filter1, filter2;
    juce::AudioBuffer<float> mseg1Rate, mseg1Scale, mseg2Rate, mseg2Scale, mseg3Rate, mseg3Scale,
        mseg4Rate, mseg4Scale, dryWet;

    ModDestinations();
    // Sizes and clears every buffer; not on the audio thread.
    void setSize(int numSamples);

    // The matrix is the only writer of the destinations. In a block the first row into a
    // destination sets it and the rows after add to it, and once the rows are done a destination
    // written in the block before but not in this one is cleared: no block clears or fills a
    // buffer that no routing uses. `takeForBlock` tells whether the buffer is written for the
    // first time in the block.
    bool takeForBlock(juce::AudioBuffer<float>& buffer);
    void endBlock();

private:
    using BufferList = std::array<juce::AudioBuffer<float>*, 21>;
    static bool holds(const BufferList& list, size_t size, const juce::AudioBuffer<float>* buffer);

    BufferList all;
    BufferList written {}, writtenBefore {};
    size_t numWritten = 0, numWrittenBefore = 0;

    JUCE_DECLARE_NON_COPYABLE(ModDestinations)
};

// One routing as the audio thread applies it: the buffers are resolved once, when the row is made.
struct ModMatrixRow
{
    bool active = false;
    float amount = 0.0f;
    std::vector<juce::AudioBuffer<float>*> sourceBuffers;
    std::vector<juce::AudioBuffer<float>*> destinationBuffers;
    ModSource source = ModSource::None;
    ModDestination destination = ModDestination::None;
};

// Start of every curve generator: its source id and whether any routing uses it.
struct ModMatrixChangeEnabled
{
    int32_t source = 0;
    std::atomic<bool> inUse { false };
};

struct ModMatrix
{
    juce::AudioBuffer<float>* sourceBuffers[5] {};
    ModDestinations destinations;
    std::vector<ModMatrixRow> matrixRows;
    juce::SpinLock matrixLock;

    juce::AudioBuffer<float>* getSourceBuffer(ModSource source) const;
    juce::AudioBuffer<float>* getDestinationBuffer(ModDestination destination);
    ModMatrixRow makeRow(ModSource source, ModDestination destination, float amount);

    // Audio thread: the sum of amount × source of the active rows into each destination.
    void apply();
};
} // namespace kvn
