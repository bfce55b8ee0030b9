/*
 * Tests the audition path of the engine. With `auditionEnabled` set, `process` runs each channel
 * through the convolver pair it takes from `convolvers`; while audition is off or a recording
 * runs, the audio passes through unchanged. Pairs get into `convolvers` in one of two ways: a test
 * installs them directly, or `runWorkerPass` designs one from the recorded spectra. The order of
 * calls matters: a pair is installed, then the next `process` call takes it up and crossfades to
 * it, and only after that can `releaseUnused` free the pair it replaced.
 */
#include "engine/SpectrumMatcher.h"
#include "support/RecordedSpectra.h"
#include "support/RandomSignal.h"
#include "support/StoppedWorker.h"

#include <gtest/gtest.h>

namespace
{
// A pair with its own response on each channel, handed over to after `warmUp`
// samples and a crossfade of `fade`.
std::unique_ptr<ConvolverPair> pairOf (std::vector<float> left, std::vector<float> right, int warmUp = 0, int fade = 1)
{
    auto pair = std::make_unique<ConvolverPair>();
    // Both channels get a block size of 64, the same plan the engine uses for block sizes it
    // cannot match.
    pair->left.init (64, left.data(), left.size());
    pair->right.init (64, right.data(), right.size());
    pair->warmUpSamples = warmUp;
    pair->fadeSamples = fade;
    return pair;
}

juce::AudioBuffer<float> noiseBuffer (int channels, int length, unsigned seed)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int ch = 0; ch < channels; ++ch)
    {
        // Each channel gets its own seed, so the channels carry different noise and a swapped or
        // shared channel shows up in the comparisons.
        const auto x = testsupport::randomSignal ((size_t) length, seed + (unsigned) ch);
        std::copy (x.begin(), x.end(), buffer.getWritePointer (ch));
    }
    return buffer;
}

// Returns the largest |a − scaleOfB·b| over one channel, so 0 means exactly equal. The loop runs
// over a's length, so b must be at least as long. With a scale of 0.5 the product is exact, which
// lets tests expect a difference of exactly zero.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, float scaleOfB = 1.0f)
{
    float largest = 0.0f;
    for (int i = 0; i < a.getNumSamples(); ++i)
        largest = std::max (largest, std::abs (a.getSample (channel, i) - scaleOfB * b.getSample (channel, i)));
    return largest;
}

struct AuditionTest : ::testing::Test
{
    // Every test here starts with audition on; a test that needs it off clears the flag itself.
    AuditionTest() { e.auditionEnabled = true; }

    QuietEngine quiet;
    SpectrumMatcher& e = quiet.engine;
};
} // namespace

TEST_F (AuditionTest, AudioPassesUntilTheFirstRebuildThenThroughAUnitImpulse)
{
    const auto input = noiseBuffer (2, 1000, 1);
    auto buffer = input;
    e.process (buffer);
    EXPECT_EQ (largestDifference (buffer, input, 0), 0.0f);

    // A failed design still installs a pair, so audition never has to run without one, and the
    // rebuild request stays set.
    e.runWorkerPass(); // nothing recorded: the design fails and a unit impulse goes in
    ASSERT_TRUE (e.impulseResponse.empty());
    ASSERT_NE (e.convolvers.newest(), nullptr);
    EXPECT_TRUE (e.rebuildNeeded);

    buffer = input;
    e.process (buffer);
    EXPECT_EQ (largestDifference (buffer, input, 0), 0.0f);
    EXPECT_EQ (largestDifference (buffer, input, 1), 0.0f);
}

TEST_F (AuditionTest, EachChannelThroughItsOwnConvolverAndMonoThroughTheLeftOnly)
{
    e.convolvers.install (pairOf ({ 0.5f }, { 1e-7f })); // the first pair plays at once
    const auto input = noiseBuffer (2, 3000, 2);

    auto stereo = input;
    e.process (stereo);
    // The left response is the single tap 0.5, so the output is exactly half of the input.
    EXPECT_EQ (largestDifference (stereo, input, 0, 0.5f), 0.0f);
    EXPECT_EQ (stereo.getMagnitude (1, 0, 3000), 0.0f); // a response below 1e-6 is silence

    juce::AudioBuffer<float> mono (1, 3000);
    mono.copyFrom (0, 0, input, 0, 0, 3000);
    e.process (mono);
    EXPECT_EQ (largestDifference (mono, input, 0, 0.5f), 0.0f);
}

TEST_F (AuditionTest, OffOrRecordingPassesTheAudioUnchanged)
{
    e.convolvers.install (pairOf ({ 0.5f }, { 0.5f }));
    const auto input = noiseBuffer (2, 2000, 3);

    // Mode 0 has audition off. Modes 1 and 2 keep audition on but record the target or the source,
    // and the audio must still pass untouched, so recording wins over audition.
    for (const int mode : { 0, 1, 2 })
    {
        e.auditionEnabled = mode != 0;
        e.recordTarget = mode == 1;
        e.recordSource = mode == 2;
        auto buffer = input;
        e.process (buffer);
        EXPECT_EQ (largestDifference (buffer, input, 0), 0.0f) << mode;
        EXPECT_EQ (largestDifference (buffer, input, 1), 0.0f) << mode;
    }
}

TEST_F (AuditionTest, LiveCapturesTheDryInputWhileAuditioning)
{
    // The response {0, 1} delays the signal by exactly one sample. That makes the dry and the wet
    // signal easy to tell apart.
    e.convolvers.install (pairOf ({ 0.0f, 1.0f }, { 0.0f, 1.0f }));
    e.liveEnabled = true;
    auto buffer = noiseBuffer (1, 8192, 4);
    const auto input = buffer;

    // 8192 samples fill one analysis frame, so exactly one frame is ready after this call.
    e.process (buffer);

    auto* frame = e.analysisFrame.takeNewest();
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ ((*frame)[100], input.getSample (0, 100));    // dry
    EXPECT_EQ (buffer.getSample (0, 100), input.getSample (0, 99)); // delayed by one sample
}

TEST_F (AuditionTest, BlocksLongerThanTheScratchGoInPieces)
{
    auto ir = testsupport::randomSignal (1500, 5);
    // The 50000-sample block goes in as one call here, while the second engine gets the same input
    // in 512-sample views. The tolerance allows for rounding that differs between the two splits,
    // and the last check makes sure the convolution actually changed the audio.
    const auto input = noiseBuffer (2, 50000, 6);

    e.convolvers.install (pairOf (ir, ir));
    auto whole = input;
    e.process (whole);

    QuietEngine other;
    other.engine.auditionEnabled = true;
    other.engine.convolvers.install (pairOf (ir, ir));
    auto pieces = input;
    for (int start = 0; start < 50000; start += 512)
    {
        const auto length = std::min (512, 50000 - start);
        // This view refers to `pieces` without copying, so processing it writes straight into that
        // buffer.
        juce::AudioBuffer<float> view (pieces.getArrayOfWritePointers(), 2, start, length);
        other.engine.process (view);
    }

    EXPECT_LT (largestDifference (whole, pieces, 0), 1e-5f);
    EXPECT_LT (largestDifference (whole, pieces, 1), 1e-5f);
    EXPECT_GT (largestDifference (whole, input, 0), 0.1f);
}

TEST_F (AuditionTest, PairsAreFreedByTheWorkerOnceTheAudioThreadLetsGoOfThem)
{
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    auto& hand = e.convolvers;

    hand.install (pairOf ({ 1.0f }, { 1.0f }));
    e.process (block);
    // Warm-up 1 plus fade 16 is shorter than one 64-sample block, so the next `process` call
    // finishes the hand-over.
    hand.install (pairOf ({ 0.5f }, { 0.5f }, 1, 16));
    hand.releaseUnused();
    EXPECT_EQ (hand.numPairsKept(), 2u); // the playing pair and the newest

    e.process (block);                    // hears the new pair, fades over and lets the old one go
    EXPECT_EQ (hand.incoming(), nullptr);
    hand.releaseUnused();
    EXPECT_EQ (hand.numPairsKept(), 1u);

    // A hand-over in progress keeps both of its pairs; a pair installed meanwhile
    // waits, and one replaced before the audio thread took it goes at once.
    hand.install (pairOf ({ 0.25f }, { 0.25f }, 1000, 16));
    // A warm-up of 1000 samples outlasts a 64-sample block, so after this call the hand-over is
    // still under way.
    e.process (block);
    ASSERT_NE (hand.incoming(), nullptr);
    const auto* handingOverTo = hand.incoming();
    hand.install (pairOf ({ 0.125f }, { 0.125f }));
    hand.install (pairOf ({ 2.0f }, { 2.0f }));
    hand.releaseUnused();
    // The three pairs are the one playing, the one being handed over to, and the 2.0 pair. The
    // 0.125 pair was replaced before the audio thread saw it.
    EXPECT_EQ (hand.numPairsKept(), 3u);
    e.process (block);
    EXPECT_EQ (hand.incoming(), handingOverTo);

    // Nobody hears a block without audition: the newest pair takes over at once.
    e.auditionEnabled = false;
    e.process (block);
    EXPECT_EQ (hand.playing(), hand.newest());
    EXPECT_EQ (hand.incoming(), nullptr);
    hand.releaseUnused();
    EXPECT_EQ (hand.numPairsKept(), 1u);
}

// The worker plans each new pair for the blocks the host announces and sends,
// and the host's blocks come out as the same convolution, whatever the plan.
TEST_F (AuditionTest, ConvolversArePlannedForTheHostsBlocks)
{
    testsupport::loadMatchableSpectra (e);

    // Each step gives the block size announced through `prepareForBlocks`, the block size actually
    // sent, the block size the new pair should be planned for, and a label for failures.
    struct Step
    {
        int announced;          // 0: no prepareToPlay
        int block;
        size_t planned;
        const char* why;
    };

    const Step steps[] {
        { 512, 512, 512, "as announced" },
        { 0, 441, 64, "odd blocks: the plan of the engine's own block size" },
        { 2048, 2048, 2048, "a new buffer size" },
        { 2048, 256, 256, "smaller blocks than announced" },
    };

    for (const auto& step : steps)
    {
        if (step.announced > 0)
            e.prepareForBlocks (step.announced);

        // The engine sees 32 blocks of the step's size before the worker pass, so the pass plans
        // for what the host actually sends.
        for (int i = 0; i < 32; ++i)
        {
            juce::AudioBuffer<float> block (2, step.block);
            block.clear();
            e.process (block);
        }

        e.runWorkerPass();
        ASSERT_FALSE (e.impulseResponse.empty());
        const auto* pair = e.convolvers.newest();
        EXPECT_EQ (pair->left.plannedBlockSize(), step.planned) << step.why;
        EXPECT_EQ (pair->right.plannedBlockSize(), step.planned) << step.why;

        // Silence until the new pair plays alone and all it has heard is silence.
        for (int heard = 0; heard < pair->warmUpSamples + pair->fadeSamples + (int) e.impulseResponse.size(); heard += step.block)
        {
            juce::AudioBuffer<float> block (2, step.block);
            block.clear();
            e.process (block);
        }

        // The reference convolves with the designed response using block size 64. Only channel 0
        // is compared, and the tolerance is relative to the RMS of the expected output.
        fftconvolver::FFTConvolver reference;
        reference.init (64, e.impulseResponse.data(), e.impulseResponse.size());
        const auto input = noiseBuffer (2, step.block * 20, 31);
        auto expected = input;
        reference.process (expected.getReadPointer (0), expected.getWritePointer (0), (size_t) expected.getNumSamples());
        auto output = input;

        for (int start = 0; start < output.getNumSamples(); start += step.block)
        {
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, step.block);
            e.process (view);
        }

        EXPECT_LT (largestDifference (output, expected, 0), 1e-5f * expected.getRMSLevel (0, 0, expected.getNumSamples()))
            << step.why;
    }
}
