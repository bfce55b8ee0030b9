/*
 * Turns the engine's impulse response into a WAV file on disk in three steps: copy it under the
 * engine mutex, encode it in memory through JUCE's WAV writer, then replace the file whole. The
 * rate is read as an atomic before the lock, and only the sample vector is copied under it.
 * Encoding and file work then run with the mutex free. A failed encoding or write returns an alert
 * instead of throwing.
 */
#include "editor/ImpulseResponseExport.h"

#include "processor/FileReplacement.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr int bitsPerSample = 24;
} // namespace

ImpulseResponseCopy copyImpulseResponse (SpectrumMatcher& engine)
{
    ImpulseResponseCopy copy;
    copy.sampleRate = engine.irSampleRate.load();

    // Held only while the vector is copied, and released when the function returns.
    const std::lock_guard<std::mutex> lock (engine.mutex);
    copy.samples = engine.impulseResponse;
    return copy;
}

juce::MemoryBlock encodeWav (const float* const* channels, int numChannels, int numSamples,
                             double sampleRate, int bitsPerSample)
{
    juce::MemoryBlock bytes;
    juce::WavAudioFormat wav;

    // The file is built in memory first: the writer seeks back to complete its
    // header, and the finished bytes then replace the file in one step.
    auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
    // Empty metadata and no flags, so no extra chunks are written. If no writer can be made, JUCE
    // leaves the stream with the caller, so the unique_ptr still deletes it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned) numChannels, bitsPerSample, {}, 0));

    // The caller sees an empty block and treats it as "no writer for these settings".
    if (writer == nullptr)
        return {};

    stream.release(); // the writer owns it now

    // With zero samples the write is skipped, so an empty response still yields a complete file of
    // 0 samples.
    if (numSamples > 0 && ! writer->writeFromFloatArrays (channels, numChannels, numSamples))
        return {};

    // Deleting the writer flushes it and seeks back to fill in the header sizes, so the bytes are
    // incomplete before this.
    writer.reset(); // completes the header
    return bytes;
}

juce::MemoryBlock encodeImpulseResponseWav (const ImpulseResponseCopy& response)
{
    // A one-entry channel array over the copy's own buffer, with no extra copy of the samples.
    const float* const channels[] = { response.samples.data() };
    return encodeWav (channels, 1, (int) response.samples.size(), (double) response.sampleRate, bitsPerSample);
}

std::optional<FileAlert> exportImpulseResponse (const juce::File& file, const ImpulseResponseCopy& response)
{
    const auto bytes = encodeImpulseResponseWav (response);

    // An empty block can only come from encodeWav finding no writer, so the rate is named as the
    // reason.
    if (bytes.isEmpty())
        return writeFailedAlert (exportFailedTitle, "The impulse response", file,
                                 juce::Result::fail ("no WAV file can be made at " + juce::String (response.sampleRate) + " Hz"));

    // Reached only after a full encoding, so a failed encoding leaves any existing file untouched.
    const auto written = replaceFileWhole (file, bytes);

    if (written.failed())
        return writeFailedAlert (exportFailedTitle, "The impulse response", file, written);

    return std::nullopt;
}
