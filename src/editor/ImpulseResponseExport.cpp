#include "editor/ImpulseResponseExport.h"

#include "processor/FileReplacement.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr int bitsPerSample = 24;
constexpr auto failedTitle = "Impulse Response Not Exported";
} // namespace

ImpulseResponseCopy copyImpulseResponse (SpectrumMatcher& engine)
{
    ImpulseResponseCopy copy;
    copy.sampleRate = engine.irSampleRate.load();

    const std::lock_guard<std::mutex> lock (engine.mutex);
    copy.samples = engine.impulseResponse;
    return copy;
}

juce::MemoryBlock encodeImpulseResponseWav (const ImpulseResponseCopy& response)
{
    juce::MemoryBlock bytes;
    juce::WavAudioFormat wav;

    // The file is built in memory first: the writer seeks back to complete its
    // header, and the finished bytes then replace the file in one step.
    auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), (double) response.sampleRate, 1, bitsPerSample, {}, 0));

    if (writer == nullptr)
        return {};

    stream.release(); // the writer owns it now

    const float* const channels[] = { response.samples.data() };
    const auto length = (int) response.samples.size();

    if (length > 0 && ! writer->writeFromFloatArrays (channels, 1, length))
        return {};

    writer.reset(); // completes the header
    return bytes;
}

std::optional<FileAlert> exportImpulseResponse (const juce::File& file, const ImpulseResponseCopy& response)
{
    const auto bytes = encodeImpulseResponseWav (response);

    if (bytes.isEmpty())
        return writeFailedAlert (failedTitle, "The impulse response", file,
                                 juce::Result::fail ("no WAV file can be made at " + juce::String (response.sampleRate) + " Hz"));

    const auto written = replaceFileWhole (file, bytes);

    if (written.failed())
        return writeFailedAlert (failedTitle, "The impulse response", file, written);

    return std::nullopt;
}
