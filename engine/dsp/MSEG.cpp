#include "engine/dsp/MSEG.h"

namespace kvn
{
MSEG::MSEG() : output(1, 1)
{
    output.clear();
}

void MSEG::setAPVTS(juce::AudioProcessorValueTreeState*, juce::ValueTree*, const std::string&) {}

void MSEG::setSamplerate(float, size_t blockSize)
{
    output.setSize(2, (int) blockSize);
    output.clear();
}

void MSEG::setMidiBuffer(const juce::MidiBuffer&, int, int) {}

void MSEG::processBlock(juce::dsp::AudioBlock<float>&, juce::AudioPlayHead*)
{
    if (! inUse.load())
    {
        isRunning = false;
        if (! output.hasBeenCleared())
            output.clear();
        return;
    }
    isRunning = true;
}

void MSEG::requestRightPhaseRealign() {}
} // namespace kvn
