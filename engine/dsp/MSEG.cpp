#include "engine/dsp/MSEG.h"

#include "engine/PostedRequest.h"
#include "engine/SafeNumbers.h"

#include <algorithm>
#include <cmath>

namespace kvn
{
namespace
{
using ScopedLock = juce::SpinLock::ScopedLockType;

constexpr int syncToTrackMode = 10;
constexpr int freeRunningMode = 20;
constexpr int keyTriggerMode = 30;
constexpr int legatoMode = 40;
constexpr int keyGateMode = 50;
constexpr int oneShotMode = 60;

constexpr int hertzTimeMode = 10;
constexpr int straightTimeMode = 20;
constexpr int twoThirdsTimeMode = 30;
constexpr int tripletTimeMode = 40;

// 60 × the cycle length in quarter notes, for the beat values 1..16.
constexpr double beatDivisors[] = { 3840, 1920, 960, 720, 480, 360, 240, 180,
                                    120,  90,   60,  45,  30,  22.5, 15, 7.5 };

// Bounds of the rate-modulation exponents, far beyond any useful speed: they keep the speed
// factor finite and its conversion to a whole beat offset defined.
constexpr float maxHertzExponent = 30.0f;
constexpr float maxBeatOffset = 100.0f;

// Bytes one note or controller event takes in a juce::MidiBuffer: position, size, three bytes.
constexpr int bytesPerMidiEvent = (int) (sizeof(juce::int32) + sizeof(juce::uint16)) + 3;

double beatDivisor(int beat)
{
    return beat >= 1 && beat <= 16 ? beatDivisors[beat - 1] : 60.0;
}

// Notes and the all-notes-off and all-sound-off controllers; read from the raw bytes, so that
// nothing is built (and no long message copied) for the events passed over.
bool isHandledEvent(const juce::MidiMessageMetadata& event)
{
    if (event.numBytes != 3)
        return false;
    const int status = event.data[0] & 0xf0;
    const int controller = event.data[1];
    return status == 0x80 || status == 0x90 || (status == 0xb0 && (controller == 120 || controller == 123));
}

// The place in the cycle, [0, 1), of a position counted in cycles. Whole cycles are taken off at
// once, so that no speed or offset can keep the audio thread looping; what has no place in a
// cycle (not a number, infinite) starts at 0.
float placeInCycle(float position)
{
    position -= std::floor(position);
    return std::isfinite(position) && position < 1.0f ? position : 0.0f;
}

// Brings a play position that passed the end of the cycle back into it; returns whether it
// wrapped.
bool wrap(float& position)
{
    if (position < 1.0f)
        return false;
    position = placeInCycle(position);
    return true;
}

juce::int64 systemMicroseconds()
{
    return juce::Time::getCurrentTime().toMilliseconds() * 1000;
}
} // namespace

MSEG::MSEG() : output(1, 1)
{
    output.clear();
    heldNotes.reserve(maxHeldNotes);
    midiBuffer.ensureSize((size_t) (maxMidiEventsPerBlock * bytesPerMidiEvent));
}

MSEG::~MSEG()
{
    if (miscTree != nullptr)
        miscTree->removeListener(&miscListener);
}

void MSEG::setAPVTS(juce::AudioProcessorValueTreeState* apvts, juce::ValueTree* misc, const std::string& curveIndex)
{
    index = curveIndex;
    const juce::String prefix = "mseg" + juce::String(index) + "_";
    rateParam = apvts->getRawParameterValue(prefix + "rate");
    smoothParam = apvts->getRawParameterValue(prefix + "smooth");
    beatParam = apvts->getRawParameterValue(prefix + "beat");
    scaleParam = apvts->getRawParameterValue(prefix + "scale");
    gridXParam = apvts->getRawParameterValue(prefix + "grid_x");
    gridYParam = apvts->getRawParameterValue(prefix + "grid_y");
    randomParam = apvts->getRawParameterValue(prefix + "rand");
    jassert(rateParam && smoothParam && beatParam && scaleParam && gridXParam && gridYParam && randomParam);

    timeModeId = prefix + "timemode";
    bipolarId = prefix + "bi";
    runModeId = prefix + "run";
    brushId = prefix + "brush";

    if (miscTree != nullptr)
        miscTree->removeListener(&miscListener);
    miscTree = misc;
    miscListener.onValueChange = [this](juce::ValueTree& tree, const juce::Identifier& property)
    { onMiscChange(tree, property); };
    miscTree->addListener(&miscListener);
}

void MSEG::onMiscChange(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != timeModeId && property != bipolarId && property != runModeId && property != brushId)
        return;
    const int value = truncatedInt(tree.getProperty(property));

    if (property == timeModeId)
    {
        if (value == hertzTimeMode)
        {
            tempoSync.store(false, std::memory_order_relaxed);
        }
        else if (value == straightTimeMode || value == twoThirdsTimeMode || value == tripletTimeMode)
        {
            const float multiplier = value == straightTimeMode ? 1.0f
                                     : value == twoThirdsTimeMode ? 2.0f / 3.0f
                                                                  : 1.5f;
            tempoMultiplier.store(multiplier, std::memory_order_relaxed);
            tempoSync.store(true, std::memory_order_relaxed);
        }
    }
    else if (property == bipolarId)
    {
        bipolar.store(value == 1, std::memory_order_relaxed);
    }
    else if (property == runModeId)
    {
        runMode.store(value, std::memory_order_relaxed);
        syncToTrack.store(value == syncToTrackMode, std::memory_order_relaxed);
    }
    else if (curve != nullptr && isBrushMode(value))
    {
        // The random redraw draws with this brush, so it follows the stored setting whether or
        // not the curve's panel was ever opened. A number that names no brush (a damaged preset)
        // leaves the curve's brush as it was, as the panel does.
        const ScopedLock scope(curve->lock);
        curve->brushMode = static_cast<BrushMode>(value);
    }
}

void MSEG::setSamplerate(float newSampleRate, size_t blockSize)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0f / newSampleRate;
    if (output.getNumChannels() != 2 || output.getNumSamples() != (int) blockSize)
        output.setSize(2, (int) blockSize);
    // Only every 32nd sample is written; the rest stays 0 for the matrix to add.
    output.clear();
}

void MSEG::setMidiBuffer(const juce::MidiBuffer& midi, int numSamples, int)
{
    // Most blocks bring no events to a generator that kept none.
    if (midi.isEmpty() && midiBuffer.isEmpty())
        return;
    midiBuffer.clear();
    int copied = 0;
    for (const auto event : midi)
    {
        if (event.samplePosition < 0 || event.samplePosition >= numSamples)
            continue;
        // Only the events the generator acts on are kept, so that controller streams and system
        // exclusive data cannot exhaust the room reserved for them.
        if (! isHandledEvent(event) || copied == maxMidiEventsPerBlock)
            continue;
        midiBuffer.addEvent(event.data, event.numBytes, event.samplePosition);
        ++copied;
    }
}

void MSEG::requestRightPhaseRealign()
{
    rightPhaseRealignRequested.store(true, std::memory_order_release);
}

void MSEG::realignRightPhase()
{
    float offsetLeft, offsetRight;
    {
        const ScopedLock scope(curve->lock);
        offsetLeft = curve->phaseLeft;
        offsetRight = curve->phaseRight;
    }
    phase[1] = placeInCycle(phase[0] + (offsetRight - offsetLeft));
}

void MSEG::restartAtOffsets()
{
    const ScopedLock scope(curve->lock);
    phase[0] = curve->phaseLeft;
    phase[1] = curve->phaseRight;
}

void MSEG::redrawCurve()
{
    {
        const ScopedLock scope(curve->lock);
        curve->randomBrush(curve->brushMode, (int) gridXParam->load(std::memory_order_relaxed),
                           (int) gridYParam->load(std::memory_order_relaxed), true);
    }
    curveChanged.store(true, std::memory_order_release);
}

void MSEG::applyMidiEvent(const juce::MidiMessage& message)
{
    if (message.isNoteOn())
    {
        const int mode = runMode.load(std::memory_order_relaxed);
        const bool restarts = mode == keyTriggerMode || mode == keyGateMode || mode == oneShotMode
                              || (mode == legatoMode && heldNotes.empty());
        if (restarts)
        {
            if (randomParam->load(std::memory_order_relaxed) != 0.0f)
                redrawCurve();
            restartAtOffsets();
        }
        const auto note = (uint8_t) message.getNoteNumber();
        if (std::find(heldNotes.begin(), heldNotes.end(), note) == heldNotes.end())
            heldNotes.push_back(note);
    }
    else if (message.isNoteOff())
    {
        const auto note = (uint8_t) message.getNoteNumber();
        heldNotes.erase(std::remove(heldNotes.begin(), heldNotes.end(), note), heldNotes.end());
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        heldNotes.clear();
    }
}

float MSEG::modulationAt(const juce::AudioBuffer<float>* buffer, int channel, int sample) const
{
    if (buffer == nullptr || channel >= buffer->getNumChannels() || sample >= buffer->getNumSamples())
        return 0.0f;
    return buffer->getSample(channel, sample);
}

double MSEG::trackTime(const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) const
{
    if (isStandalone)
    {
        const juce::int64 elapsedMilliseconds = (systemMicroseconds() - startTime) / 1000;
        return (double) elapsedMilliseconds / 1000.0;
    }
    if (position.hasValue())
        if (const auto seconds = position->getTimeInSeconds(); seconds.hasValue() && std::isfinite(*seconds))
            return *seconds;
    return 0.5;
}

void MSEG::processBlock(juce::dsp::AudioBlock<float>& block, juce::AudioPlayHead* playHead)
{
    const int mode = runMode.load(std::memory_order_relaxed);
    if (takeRequest(rightPhaseRealignRequested) && mode == freeRunningMode)
        realignRightPhase();

    if (! inUse.load(std::memory_order_relaxed) || output.getNumChannels() < 2)
    {
        isRunning.store(false, std::memory_order_release);
        if (! output.hasBeenCleared())
            output.clear();
        return;
    }
    isRunning.store(true, std::memory_order_release);

    if (takeRequest(markersMoved) && mode == freeRunningMode)
        realignRightPhase();

    // The output holds the prepared block size; the processor never hands over more.
    const int n = juce::jmin((int) block.getNumSamples(), output.getNumSamples());

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (! isStandalone && playHead != nullptr)
        position = playHead->getPosition();

    const bool hertz = ! tempoSync.load(std::memory_order_relaxed);
    if (hertz)
    {
        rateHz = rateParam->load(std::memory_order_relaxed);
    }
    else
    {
        if (position.hasValue() && ! isStandalone)
        {
            // A host that reports no tempo, or none that makes sense, runs at 120.
            const auto hostBpm = position->getBpm();
            bpm = hostBpm.hasValue() && std::isfinite(*hostBpm) && *hostBpm > 0.0 ? (float) *hostBpm : 120.0f;
        }
        const int beat = (int) beatParam->load(std::memory_order_relaxed);
        rateHz = (float) (bpm / beatDivisor(beat) * tempoMultiplier.load(std::memory_order_relaxed));
    }

    const bool hostStopped = ! isStandalone && ! (position.hasValue() && position->getIsPlaying());
    phaseIncrement = mode == syncToTrackMode && hostStopped ? 0.0f : rateHz * inverseSampleRate;

    const bool randomOn = randomParam->load(std::memory_order_relaxed) != 0.0f;

    if (mode == syncToTrackMode)
    {
        const double t = trackTime(position);
        const double period = 1.0 / rateHz;
        float offsetLeft, offsetRight;
        {
            const ScopedLock scope(curve->lock);
            offsetLeft = curve->phaseLeft;
            offsetRight = curve->phaseRight;
        }
        auto positionAt = [&](float offset)
        { return (float) juce::jlimit(0.0, 1.0, std::fmod(t + period * offset, period) * rateHz); };
        const float oldLeft = phase[0];
        phase[0] = positionAt(offsetLeft);
        phase[1] = positionAt(offsetRight);
        if (oldLeft - phase[0] > 0.5f && randomOn)
            redrawCurve();
    }

    const bool isBipolar = bipolar.load(std::memory_order_relaxed);
    const float gain = isBipolar ? 2.0f : 1.0f;
    const float offset = isBipolar ? -1.0f : 0.0f;

    const float smooth = smoothParam->load(std::memory_order_relaxed);
    const float maxStep = 2.0f * inverseSampleRate / ((smooth + 1.0f) * 0.01f * 0.03125f);

    float rateFactor[2] { 1.0f, 1.0f };
    float beatOffset[2] { 0.0f, 0.0f };

    const bool gated = mode == keyGateMode || mode == oneShotMode;
    auto event = midiBuffer.cbegin();
    const auto lastEvent = midiBuffer.cend();

    for (int pos = 0; pos < n; pos += stepSize)
    {
        // Events are applied in order at the step they fall in; the last step takes any rest.
        const bool lastStep = pos + stepSize >= n;
        for (; event != lastEvent && (lastStep || (*event).samplePosition < pos + stepSize); ++event)
            applyMidiEvent((*event).getMessage());

        if (gated && heldNotes.empty())
        {
            output.setSample(0, pos, 0.0f);
            output.setSample(1, pos, 0.0f);
            restartAtOffsets();
            currentSpeed[0].store(0.0f, std::memory_order_relaxed);
            currentSpeed[1].store(0.0f, std::memory_order_relaxed);
        }
        else
        {
            const float advance = phaseIncrement * (float) juce::jmin(stepSize, n - pos);
            for (int c = 0; c < 2; ++c)
            {
                const float value = curve->evaluateSample(phase[c]);
                smoothed[c] = value >= smoothed[c] ? juce::jmin(value, smoothed[c] + maxStep)
                                                   : juce::jmax(value, smoothed[c] - maxStep);

                const float scale = juce::jlimit(0.0f, 2.0f, scaleParam->load(std::memory_order_relaxed)
                                                                 + 2.0f * modulationAt(scaleModulation, c, pos));
                modulatedScale[c].store(scale, std::memory_order_relaxed);
                output.setSample(c, pos, (offset + gain * smoothed[c]) * scale);

                const float r = modulationAt(rateModulation, c, pos);
                if (r != 0.0f)
                {
                    if (hertz)
                    {
                        rateFactor[c] = std::pow(10.0f, limitOrLowest(-maxHertzExponent, maxHertzExponent, 3.0f * r));
                    }
                    else
                    {
                        beatOffset[c] = std::trunc(limitOrLowest(-maxBeatOffset, maxBeatOffset, 15.0f * r));
                        rateFactor[c] = std::exp2(beatOffset[c]);
                    }
                }

                phase[c] += rateFactor[c] * advance;
                if (mode == oneShotMode)
                {
                    if (phase[c] >= 1.0f)
                        phase[c] = 0.999999f;
                }
                else if (wrap(phase[c]) && c == 0 && randomOn)
                {
                    // One redraw per completed left cycle; a step never spans more than one
                    // cycle below 1500 Hz, and a faster curve gains nothing from more.
                    redrawCurve();
                }
                currentSpeed[c].store(rateHz * rateFactor[c], std::memory_order_relaxed);
            }
        }

        for (int c = 0; c < 2; ++c)
        {
            currentPhase[c].store(phase[c], std::memory_order_relaxed);
            if (hertz)
                modulatedRate[c].store(rateFactor[c] * rateParam->load(std::memory_order_relaxed),
                                       std::memory_order_relaxed);
            else
                modulatedBeat[c].store(beatParam->load(std::memory_order_relaxed) + beatOffset[c],
                                       std::memory_order_relaxed);
        }
    }
}
} // namespace kvn
