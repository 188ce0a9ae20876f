/*
 * Turns routings into control signals: a source buffer is scaled by its row's amount and summed
 * into the buffers that the filters, amps and curves read. makeRow resolves ids to buffer pointers
 * beforehand, so apply() works on pointers alone. Under matrixLock, apply() walks the rows, asks
 * takeForBlock whether a row sets or adds, and ends with endBlock, which silences destinations
 * that are no longer written. A "block" here is one call of apply(). setSize has to run with the
 * real block size before audio starts.
 */
#include "engine/ModMatrix.h"

#include <algorithm>

namespace kvn
{
juce::String getModSourceName(ModSource source)
{
    switch (source)
    {
        case ModSource::None: return "-";
        case ModSource::MSEG1: return "Curve 1";
        case ModSource::MSEG2: return "Curve 2";
        case ModSource::MSEG3: return "Curve 3";
        case ModSource::MSEG4: return "Curve 4";
        case ModSource::Stereo: return "Stereo";
    }
    // Reached by a number outside the enum, such as a stored id cast to ModSource. Having no
    // default case lets the compiler warn when a new id has no name.
    return "Unknown ModSource";
}

juce::String getModDestinationName(ModDestination destination)
{
    switch (destination)
    {
        case ModDestination::None: return "-";
        case ModDestination::DryWet: return "DryWet";
        case ModDestination::Filter1Freq: return "Filter 1 Freq";
        case ModDestination::Filter2Freq: return "Filter 2 Freq";
        case ModDestination::Filter1Res: return "Filter 1 Res";
        case ModDestination::Filter2Res: return "Filter 2 Res";
        case ModDestination::Filter1Drive: return "Filter 1 Drive";
        case ModDestination::Filter2Drive: return "Filter 2 Drive";
        case ModDestination::Filter1Vol: return "Filter 1 Vol";
        case ModDestination::Filter2Vol: return "Filter 2 Vol";
        case ModDestination::Filter1Pan: return "Filter 1 Pan";
        case ModDestination::Filter2Pan: return "Filter 2 Pan";
        case ModDestination::Filter1Formant: return "Filter 1 Formant";
        case ModDestination::Filter2Formant: return "Filter 2 Formant";
        case ModDestination::MSEG1Rate: return "MSEG 1 Rate";
        case ModDestination::MSEG1Scale: return "MSEG 1 Scale";
        case ModDestination::MSEG2Rate: return "MSEG 2 Rate";
        case ModDestination::MSEG2Scale: return "MSEG 2 Scale";
        case ModDestination::MSEG3Rate: return "MSEG 3 Rate";
        case ModDestination::MSEG3Scale: return "MSEG 3 Scale";
        case ModDestination::MSEG4Rate: return "MSEG 4 Rate";
        case ModDestination::MSEG4Scale: return "MSEG 4 Scale";
    }
    return "Unknown ModDest";
}

// The list holds the addresses of this object's own members, which is why the struct must not be
// copied: a copy would still point at the first object's buffers.
ModDestinations::ModDestinations()
    : all { &filter1.freq, &filter1.formant, &filter1.res, &filter1.drive, &filter1.vol, &filter1.pan,
            &filter2.freq, &filter2.formant, &filter2.res, &filter2.drive, &filter2.vol, &filter2.pan,
            &mseg1Rate,    &mseg1Scale,      &mseg2Rate,   &mseg2Scale,     &mseg3Rate,   &mseg3Scale,
            &mseg4Rate,    &mseg4Scale,      &dryWet }
{
    // One sample is enough to give the buffers their two channels before the host announces a
    // block size.
    setSize(1);
}

void ModDestinations::setSize(int numSamples)
{
    for (auto* buffer : all)
    {
        buffer->setSize(2, numSamples);
        buffer->clear();
    }
    // The buffers were just cleared, so endBlock has nothing left over from the previous block to
    // clear.
    numWritten = 0;
    numWrittenBefore = 0;
}

bool ModDestinations::holds(const BufferList& list, size_t size, const juce::AudioBuffer<float>* buffer)
{
    // Looks at the first `size` entries only; those behind them are leftovers from earlier blocks.
    for (size_t i = 0; i < size; ++i)
        if (list[i] == buffer)
            return true;
    return false;
}

bool ModDestinations::takeForBlock(juce::AudioBuffer<float>& buffer)
{
    // The list has room for the 21 destinations, so a full list means that this buffer is already
    // in it. The size test also keeps the write below in range.
    if (holds(written, numWritten, &buffer) || numWritten == written.size())
        return false;
    written[numWritten++] = &buffer;
    return true;
}

void ModDestinations::endBlock()
{
    // If block 1 writes freq and res and block 2 writes just freq, the end of block 2 finds res in
    // the old list but not in the new one and clears it. Without this a deleted routing would keep
    // modulating with its last values.
    for (size_t i = 0; i < numWrittenBefore; ++i)
        if (! holds(written, numWritten, writtenBefore[i]))
            writtenBefore[i]->clear();
    // This block's list becomes the one the next block is compared with. Resetting the count is
    // enough to empty the current list.
    std::copy_n(written.begin(), numWritten, writtenBefore.begin());
    numWrittenBefore = numWritten;
    numWritten = 0;
}

juce::AudioBuffer<float>* ModMatrix::getSourceBuffer(ModSource source) const
{
    // The indices have to match the order in which the processor fills sourceBuffers: the four
    // curves, then the stereo source.
    switch (source)
    {
        case ModSource::MSEG1: return sourceBuffers[0];
        case ModSource::MSEG2: return sourceBuffers[1];
        case ModSource::MSEG3: return sourceBuffers[2];
        case ModSource::MSEG4: return sourceBuffers[3];
        case ModSource::Stereo: return sourceBuffers[4];
        case ModSource::None: break;
    }
    return nullptr;
}

juce::AudioBuffer<float>* ModMatrix::getDestinationBuffer(ModDestination destination)
{
    auto& d = destinations;
    switch (destination)
    {
        case ModDestination::DryWet: return &d.dryWet;
        case ModDestination::Filter1Freq: return &d.filter1.freq;
        case ModDestination::Filter2Freq: return &d.filter2.freq;
        case ModDestination::Filter1Res: return &d.filter1.res;
        case ModDestination::Filter2Res: return &d.filter2.res;
        case ModDestination::Filter1Drive: return &d.filter1.drive;
        case ModDestination::Filter2Drive: return &d.filter2.drive;
        case ModDestination::Filter1Vol: return &d.filter1.vol;
        case ModDestination::Filter2Vol: return &d.filter2.vol;
        case ModDestination::Filter1Pan: return &d.filter1.pan;
        case ModDestination::Filter2Pan: return &d.filter2.pan;
        case ModDestination::Filter1Formant: return &d.filter1.formant;
        case ModDestination::Filter2Formant: return &d.filter2.formant;
        case ModDestination::MSEG1Rate: return &d.mseg1Rate;
        case ModDestination::MSEG1Scale: return &d.mseg1Scale;
        case ModDestination::MSEG2Rate: return &d.mseg2Rate;
        case ModDestination::MSEG2Scale: return &d.mseg2Scale;
        case ModDestination::MSEG3Rate: return &d.mseg3Rate;
        case ModDestination::MSEG3Scale: return &d.mseg3Scale;
        case ModDestination::MSEG4Rate: return &d.mseg4Rate;
        case ModDestination::MSEG4Scale: return &d.mseg4Scale;
        case ModDestination::None: break;
    }
    // None and unknown ids end here, and makeRow turns the null into an inactive row.
    return nullptr;
}

// The pointers are looked up once, so sourceBuffers must be filled before the first row is made: a
// source that is still null gives a row that stays inactive. The push_backs allocate, so build the
// row before taking matrixLock.
ModMatrixRow ModMatrix::makeRow(ModSource source, ModDestination destination, float amount)
{
    ModMatrixRow row;
    row.amount = amount;
    row.source = source;
    row.destination = destination;
    if (auto* buffer = getSourceBuffer(source))
        row.sourceBuffers.push_back(buffer);
    if (auto* buffer = getDestinationBuffer(destination))
        row.destinationBuffers.push_back(buffer);
    row.active = ! row.sourceBuffers.empty() && ! row.destinationBuffers.empty();
    return row;
}

namespace
{
// destination = amount × source (`first`) or destination += amount × source, on both channels;
// the same products and sums as the buffer's own copy and add with a gain.
void writeRow(juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source, float amount,
              int numSamples, bool first)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        float* out = destination.getWritePointer(channel);
        const float* in = source.getReadPointer(channel);
        // With sources at 0.8 and 0.4 and amounts of 0.5 and -0.25, the first row sets 0.4 and the
        // second adds -0.1, giving 0.3. Setting first overwrites the previous block's values, so
        // no clearing is needed beforehand.
        if (first)
            for (int i = 0; i < numSamples; ++i)
                out[i] = in[i] * amount;
        else
            for (int i = 0; i < numSamples; ++i)
                out[i] += in[i] * amount;
    }
}
} // namespace

void ModMatrix::apply()
{
    // One section for both: the rows, and the writing and clearing of their destinations.
    const juce::SpinLock::ScopedLockType lock(matrixLock);
    for (const auto& row : matrixRows)
    {
        // Skipped before takeForBlock is asked: a destination whose rows all contribute nothing
        // counts as not written, and endBlock clears it if it held values.
        if (! row.active || row.amount == 0.0f)
            continue;

        auto& source = *row.sourceBuffers.front();
        auto& destination = *row.destinationBuffers.front();
        if (source.hasBeenCleared())
            continue;

        // The shorter of the two buffers sets the length, so neither is overrun when their sizes
        // differ.
        const int numSamples = juce::jmin(destination.getNumSamples(), source.getNumSamples());
        writeRow(destination, source, row.amount, numSamples, destinations.takeForBlock(destination));
    }
    destinations.endBlock();
}
} // namespace kvn
