/*
 * Reads a WAV file whole into a float buffer and writes one back, turning each failure into a
 * HostError that names the file. Both directions open the stream first and then hand it to a JUCE
 * reader or writer, so the order of the checks follows who owns the stream at each point.
 */
#include "WavFile.h"

#include "HostError.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace kvn
{
namespace
{
[[noreturn]] void badInput (const juce::File& file, const juce::String& reason)
{
    throw HostError (("cannot read input WAV '" + file.getFullPathName() + "': " + reason).toStdString());
}
} // namespace

WavFile WavFile::read (const juce::File& file, juce::int64 maxSamples)
{
    if (! file.existsAsFile())
        badInput (file, file.isDirectory() ? "it is a directory" : "no such file");

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        badInput (file, "the file is not readable");

    // The reader takes the stream over, and the true argument has it deleted even when the data is
    // not a WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));

    if (reader == nullptr)
        badInput (file, "not a WAV file");

    if (reader->numChannels == 0 || reader->sampleRate <= 0.0)
        badInput (file, "the header names no channels or no sample rate");

    // Checked before the buffer is allocated, as the length comes from the file. The cast to int
    // below relies on maxSamples fitting an int.
    if (reader->lengthInSamples > maxSamples)
        badInput (file, "longer than " + juce::String (maxSamples) + " samples");

    WavFile wav;
    wav.sampleRate = reader->sampleRate;
    wav.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

    if (! reader->read (&wav.audio, 0, wav.audio.getNumSamples(), 0, true, true))
        badInput (file, "its audio data could not be read");

    return wav;
}

void WavFile::write (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                     int bitsPerSample)
{
    const auto fail = [&file] (const char* reason) {
        throw HostError (("cannot write WAV '" + file.getFullPathName() + "': " + reason).toStdString());
    };

    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        fail ("the file could not be created");

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));

    if (writer == nullptr)
        fail ("the WAV format does not take this rate, channel count or bit depth");

    auto* output = stream.release(); // the writer owns the stream now

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
        fail ("the WAV data could not be written");

    // Pushes out bytes still buffered in the stream, so a full disk shows up in the status below
    // and not unnoticed in the destructor.
    output->flush();

    if (output->getStatus().failed())
        fail ("the disk is full or the file is not writable");
}

} // namespace kvn
