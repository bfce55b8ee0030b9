/*
 * Writes impulse responses to WAV files and reads them back through JUCE's WAV reader. The checks
 * cover the format, the sample values, clipping at full scale and the exact file size. readWav
 * returns both the float samples and the raw 24-bit integers, so clamped values can be compared
 * exactly. Each test writes into the scratch home that ExportTest holds.
 */
#include "editor/ImpulseResponseExport.h"
#include "support/ScopedHome.h"
#include "support/StoppedWorker.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// 2^23 − 1, the largest signed 24-bit value; the smallest is −2^23.
constexpr int largest24Bit = 0x7fffff;

struct WavContent
{
    double sampleRate = 0.0;
    unsigned bits = 0, channels = 0;
    bool floatingPoint = true;
    std::vector<float> samples;
    std::vector<int> levels; // the stored 24-bit integers
};

std::optional<WavContent> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes ownership of the stream (the true argument) and is null when the file is
    // not a readable WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));

    if (reader == nullptr)
        return std::nullopt;

    WavContent content;
    content.sampleRate = reader->sampleRate;
    content.bits = reader->bitsPerSample;
    content.channels = reader->numChannels;
    content.floatingPoint = reader->usesFloatingPointData;

    const auto length = (int) reader->lengthInSamples;
    // At least one sample, so a file with no samples still gets a valid buffer; only length
    // samples are copied out.
    juce::AudioBuffer<float> buffer (1, std::max (length, 1));
    reader->read (&buffer, 0, length, 0, true, false);
    content.samples.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);

    // Read as integers: JUCE hands 24-bit samples over shifted to the top of an int.
    content.levels.resize ((size_t) length);
    // The integer read overload takes a null-terminated array of channel pointers.
    int* channels[] = { content.levels.data(), nullptr };
    reader->read (channels, 1, 0, length, false);
    for (auto& level : content.levels)
        level >>= 8;

    return content;
}

struct ExportTest : ::testing::Test
{
    ScopedHome home;
    juce::File file (const juce::String& name) const { return home.path().getChildFile (name); }
};
} // namespace

TEST_F (ExportTest, TheEnginesResponseBecomesA24BitMonoWavAtItsRate)
{
    QuietEngine quiet;
    auto& e = quiet.engine;
    // A rate other than the usual ones, so the file must carry the response's own rate.
    e.irSampleRate = 88200;
    e.impulseResponse.resize (4096);
    for (size_t i = 0; i < e.impulseResponse.size(); ++i)
        e.impulseResponse[i] = std::sin ((float) i * 0.37f) * 0.999f;
    // Out-of-range samples are clamped: 1.2 and exactly 1.0 both store the largest value, and −1.3
    // stores −2^23.
    e.impulseResponse[10] = 1.2f;   // "Clipping": written as full scale
    e.impulseResponse[11] = -1.3f;
    e.impulseResponse[12] = 1.0f;
    e.impulseResponse[13] = 0.0f;

    const auto path = file ("ir.wav");
    ASSERT_FALSE (exportImpulseResponse (path, copyImpulseResponse (e)));

    const auto wav = readWav (path);
    ASSERT_TRUE (wav);
    EXPECT_EQ (wav->sampleRate, 88200.0);
    EXPECT_EQ (wav->bits, 24u);
    EXPECT_EQ (wav->channels, 1u);
    EXPECT_FALSE (wav->floatingPoint);
    ASSERT_EQ (wav->samples.size(), 4096u);

    for (size_t i = 0; i < wav->samples.size(); ++i)
    {
        const auto expected = juce::jlimit (-1.0f, 1.0f, e.impulseResponse[i]);
        // 1/2^23 is one 24-bit step, the largest rounding error allowed.
        ASSERT_NEAR (wav->samples[i], expected, 1.0 / (1 << 23)) << "sample " << i << ": one 24-bit step";
    }

    EXPECT_EQ (wav->levels[10], largest24Bit);
    EXPECT_EQ (wav->levels[11], -largest24Bit - 1);
    EXPECT_EQ (wav->levels[12], largest24Bit);
    EXPECT_EQ (wav->levels[13], 0);

    // Nothing but the WAV data: the file is exactly what the writer made.
    EXPECT_EQ (path.getSize(), (juce::int64) encodeImpulseResponseWav (copyImpulseResponse (e)).getSize());
}

TEST_F (ExportTest, NoResponseGivesAValidFileOfNoSamples)
{
    QuietEngine quiet;
    ASSERT_TRUE (quiet.engine.impulseResponse.empty());

    const auto path = file ("empty.wav");
    ASSERT_FALSE (exportImpulseResponse (path, copyImpulseResponse (quiet.engine)));

    const auto wav = readWav (path);
    ASSERT_TRUE (wav);
    EXPECT_EQ (wav->samples.size(), 0u);
    EXPECT_EQ (wav->bits, 24u);
    // irSampleRate is atomic, so it is read with load.
    EXPECT_EQ (wav->sampleRate, (double) quiet.engine.irSampleRate.load());
}

TEST_F (ExportTest, ALongerFileOfTheSameNameIsReplacedWhole)
{
    const auto path = file ("older.wav");
    // The old file is 1,700,000 characters, far longer than the new WAV.
    ASSERT_TRUE (path.replaceWithText (juce::String::repeatedString ("older and longer ", 100000)));

    const ImpulseResponseCopy response { std::vector<float> (1024, 0.25f), 48000 };
    ASSERT_FALSE (exportImpulseResponse (path, response));

    juce::MemoryBlock written;
    ASSERT_TRUE (path.loadFileAsData (written));
    // Byte-for-byte equality with the encoder's output shows that no tail of the longer old file
    // remains.
    EXPECT_EQ (written, encodeImpulseResponseWav (response));

    const auto wav = readWav (path);
    ASSERT_TRUE (wav);
    EXPECT_EQ (wav->samples.size(), 1024u);
}
