/*
 * Tests the capture path. `process` copies input into a FIFO whose fill is `fifoPos` whenever
 * recording or live is on. Once 8192 samples are in, it publishes a frame in `analysisFrame` and
 * then another every 2048 samples. `runWorkerPass` takes the newest frame and adds its spectrum to
 * `targetSum` or `sourceSum` and their counts, or appends it to `liveHistory`, according to the
 * flags at that moment, and it bumps `changeCounter`. `Feeder` cuts each signal into random-length
 * blocks, so the results must not depend on how the host splits its audio.
 */
#include "engine/SpectrumMatcher.h"
#include "support/RandomSignal.h"
#include "support/StoppedWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <thread>

namespace
{
// Feeds a mono or stereo signal to the engine in blocks of random length.
struct Feeder
{
    explicit Feeder (SpectrumMatcher& e, int channels = 1) : engine (e), numChannels (channels) {}

    void feed (const std::vector<float>& samples, std::mt19937& rng, int longestBlock = 700)
    {
        size_t done = 0;

        while (done < samples.size())
        {
            // The random length can be 0, so empty blocks are fed too. The minimum stops the last
            // block at the end of the signal.
            const auto length = std::min (samples.size() - done, (size_t) std::uniform_int_distribution<int> (0, longestBlock) (rng));
            juce::AudioBuffer<float> buffer (numChannels, (int) length);

            // Every channel gets the same samples, so a stereo sum of the channels is twice each
            // one.
            for (int ch = 0; ch < numChannels; ++ch)
                std::copy_n (samples.data() + done, length, buffer.getWritePointer (ch));

            engine.process (buffer);
            done += length;
        }
    }

    SpectrumMatcher& engine;
    int numChannels;
};

// Each sample holds its own index plus `start`. Floats hold these integers exactly, so a frame's
// samples show exactly where it came from.
std::vector<float> ramp (size_t length, float start)
{
    std::vector<float> x (length);
    std::iota (x.begin(), x.end(), start);
    return x;
}

// A quiet engine (no worker running) with a mono feeder.
struct CaptureTest : ::testing::Test
{
    QuietEngine quiet;
    SpectrumMatcher& e = quiet.engine;
    std::mt19937 rng { 1 };
    Feeder feeder { e };
};

std::vector<float> sine (size_t length, double cyclesPerSample, float amplitude)
{
    std::vector<float> x (length);
    for (size_t i = 0; i < length; ++i)
        x[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * (double) i);
    return x;
}
} // namespace

TEST (Capture, FirstFrameAtThe8192ndSampleThenEvery2048WhateverTheSplit)
{
    for (unsigned seed = 1; seed <= 5; ++seed)
    {
        QuietEngine quiet;
        auto& e = quiet.engine;
        std::mt19937 rng (seed);
        Feeder feeder (e);
        e.recordTarget = true;
        // A stale FIFO position must not survive the restart. The first frame still needs a full
        // 8192 new samples.
        e.fifoPos = 3000; // a restart follows
        e.restartCapture();

        feeder.feed (ramp (8191, 0.0f), rng);
        EXPECT_FALSE (e.analysisFrame.isFrameReady());
        feeder.feed ({ 8191.0f }, rng);
        ASSERT_TRUE (e.analysisFrame.isFrameReady());

        auto* frame = e.analysisFrame.takeNewest();
        ASSERT_NE (frame, nullptr);
        EXPECT_EQ ((*frame)[0], 0.0f);      // oldest first
        EXPECT_EQ ((*frame)[8191], 8191.0f);
        // The FIFO keeps 8192 − 2048 = 6144 samples as overlap, so 2048 more complete the next
        // frame.
        EXPECT_EQ (e.fifoPos, 6144);

        feeder.feed (ramp (2047, 8192.0f), rng);
        EXPECT_FALSE (e.analysisFrame.isFrameReady());
        feeder.feed ({ 10239.0f }, rng);
        ASSERT_TRUE (e.analysisFrame.isFrameReady());
        frame = e.analysisFrame.takeNewest();
        // The second frame starts 2048 samples after the first, one hop later.
        EXPECT_EQ ((*frame)[0], 2048.0f);
        EXPECT_EQ ((*frame)[8191], 10239.0f);
    }
}

TEST_F (CaptureTest, OnlyWhileRecordingOrLive)
{

    // With every flag off, nothing is captured and the position stays at 0.
    feeder.feed (ramp (10000, 0.0f), rng);
    EXPECT_EQ (e.fifoPos, 0);

    e.liveEnabled = true;
    feeder.feed (ramp (100, 0.0f), rng);
    EXPECT_EQ (e.fifoPos, 100);

    // A block of nothing changes nothing.
    juce::AudioBuffer<float> empty (2, 0);
    e.process (empty);
    EXPECT_EQ (e.fifoPos, 100);
}

TEST_F (CaptureTest, SineLandsInItsBinWithItsLevel)
{
    e.recordTarget = true;

    // Bin 1000 exactly; the window's mean, about 0.54, and the 1/4096 scale
    // give a bin of about 0.54 times the amplitude.
    feeder.feed (sine (8192, 1000.0 / 8192.0, 0.5f), rng);
    e.runWorkerPass();

    ASSERT_EQ (e.targetBlockCount, 1);
    // The search covers only bins 0 to 4096. The upper half mirrors them, which the next checks
    // use: bin 8192 − 1000 = 7192.
    const auto peak = std::max_element (e.targetSum.begin(), e.targetSum.begin() + 4097);
    EXPECT_EQ (peak - e.targetSum.begin(), 1000);
    EXPECT_NEAR (*peak, 0.27f, 0.27f * 0.01f);
    EXPECT_EQ (e.targetSum[7192], e.targetSum[1000]); // the mirror
    // A bin 100 bins away from the sine stays below a thousandth of the peak, so the window's
    // leakage there is negligible.
    EXPECT_LT (e.targetSum[1100], *peak * 1e-3f);
}

TEST (Capture, StereoSumDoublesACentredSignalMonoTakesTheFirstChannel)
{
    float level[2] {};

    for (const bool stereo : { false, true })
    {
        QuietEngine quiet;
        auto& e = quiet.engine;
        std::mt19937 rng (3);
        Feeder feeder (e, 2);
        e.stereoInput = stereo;
        e.recordSource = true;
        // Both channels carry the same sine. Summing them in stereo doubles bin 500, while mono
        // reads only the first channel, so the ratio is 2.
        feeder.feed (sine (8192, 500.0 / 8192.0, 0.25f), rng);
        e.runWorkerPass();
        ASSERT_EQ (e.sourceBlockCount, 1);
        level[stereo ? 1 : 0] = e.sourceSum[500];
    }

    EXPECT_NEAR (level[1] / level[0], 2.0f, 1e-5f);
}

TEST_F (CaptureTest, FramesCountWhereTheSwitchesStandWhenAnalysed)
{
    e.recordTarget = true;
    feeder.feed (testsupport::randomSignal (8192, 5), rng);
    // The frame was captured while recording the target, but the flag is already off when it is
    // analysed, so it does not count. The change counter moves anyway.
    e.recordTarget = false;
    const int counter = e.changeCounter;

    e.runWorkerPass();

    EXPECT_EQ (e.targetBlockCount, 0);
    EXPECT_GE (e.changeCounter, counter + 1);

    // Both flags: the frame goes into both sums.
    e.recordTarget = true;
    e.recordSource = true;
    // The FIFO still holds 6144 samples, so 2048 more make a frame.
    feeder.feed (testsupport::randomSignal (2048, 6), rng);
    e.runWorkerPass();
    EXPECT_EQ (e.targetBlockCount, 1);
    EXPECT_EQ (e.sourceBlockCount, 1);
    EXPECT_EQ (e.targetSum, e.sourceSum);
}

TEST_F (CaptureTest, LiveHistoryKeepsTheNewest32)
{
    e.setParameter (11, 1.0);
    e.rebuildNeeded = false;
    std::vector<std::vector<float>> analysed;

    // 6144 samples, then 2048 per loop pass, so each pass below analyses exactly one new frame.
    feeder.feed (testsupport::randomSignal (6144, 8), rng);
    for (int frame = 0; frame < 33; ++frame)
    {
        feeder.feed (testsupport::randomSignal (2048, 9 + (unsigned) frame), rng);
        e.runWorkerPass();
        analysed.push_back (e.liveHistory.back());
        EXPECT_EQ (e.liveHistory.size(), (size_t) std::min (frame + 1, 32));
    }

    // The 33rd frame pushed the first one out; the rest stay in order, oldest first.
    EXPECT_TRUE (std::equal (e.liveHistory.begin(), e.liveHistory.end(), analysed.begin() + 1));
    EXPECT_FALSE (e.rebuildNeeded); // live frames alone ask for no rebuild
}

TEST_F (CaptureTest, AParameterChangeBetweenPassesStillRebuildsWhenAFrameArrives)
{
    e.liveEnabled = true;
    e.rebuildNeeded = false;
    feeder.feed (testsupport::randomSignal (8192, 7), rng);
    e.setParameter (0, 0.5);
    const int counter = e.changeCounter;

    e.runWorkerPass();

    // Both the frame and the parameter change count, and the change still triggers a rebuild in
    // the same pass.
    EXPECT_EQ (e.changeCounter, counter + 2); // one for the frame, one for the rebuild
    EXPECT_NE (e.convolvers.newest(), nullptr);
}

TEST (Capture, ARestartDuringABlockTakesEffectWithTheNextBlock)
{
    QuietEngine quiet;
    auto& e = quiet.engine;
    e.liveEnabled = true;
    e.stereoInput = false;

    juce::AudioBuffer<float> longBlock (1, 1 << 21), next (1, 8192);
    longBlock.clear();
    const auto marks = ramp (8192, 1.0f);
    std::copy (marks.begin(), marks.end(), next.getWritePointer (0));
    int restartsDuringABlock = 0;

    // Up to 100 tries, until 14 restarts have landed while the long block is still running.
    for (int attempt = 0; attempt < 100 && restartsDuringABlock < 14; ++attempt)
    {
        e.restartCapture(); // the long block starts at position 0, where a lost restart went unnoticed
        std::atomic<bool> started { false };
        std::thread audio ([&] { started = true; e.process (longBlock); });

        while (! started)
            std::this_thread::yield();

        // A short pause makes it likely that the restart arrives during the 2^21-sample block.
        juce::Thread::sleep (1);
        e.restartCapture();
        audio.join();

        // Only a restart the long block had not yet taken counts here.
        if (! e.captureRestartRequested)
            continue;

        ++restartsDuringABlock;
        // Frames left over from the long block are dropped, so the next frame comes from `next`
        // alone.
        while (e.analysisFrame.takeNewest() != nullptr) {}

        e.process (next);
        const auto* frame = e.analysisFrame.takeNewest();
        ASSERT_NE (frame, nullptr);
        // The first value of `marks` is 1.0, so a frame starting with 1.0 holds only samples from
        // after the restart.
        EXPECT_EQ ((*frame)[0], 1.0f);      // nothing from before the restart
        EXPECT_EQ ((*frame)[8191], 8192.0f);
    }

    EXPECT_GE (restartsDuringABlock, 14);
}

// One bad sample in a recording: the frames that hold it (four, as frames
// overlap) are left out of the sum and the count, the frames after them count
// again, and the design that follows works from a finite sum.
TEST (Capture, FramesWithSamplesThatAreNotFiniteAreLeftOut)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto largest = std::numeric_limits<float>::max();

    struct Case { const char* name; std::vector<float> bad; };
    const Case cases[] = {
        { "all in one block", { nan, inf, -inf, largest } },
        { "NaN", { nan } },
        { "infinity", { inf } },
        { "minus infinity", { -inf } },
        { "the largest float", { largest } },
    };

    for (const auto& c : cases)
    {
        QuietEngine quiet;
        auto& e = quiet.engine;
        std::mt19937 rng (4);
        Feeder feeder (e);
        e.recordTarget = true;
        e.liveEnabled = true;

        feeder.feed (testsupport::randomSignal (8192, 11), rng);
        e.runWorkerPass();
        ASSERT_EQ (e.targetBlockCount, 1) << c.name;

        auto block = testsupport::randomSignal (2048, 12);
        // The bad values go at 100, 600, 1100 and 1600 within the 2048-sample block.
        for (size_t i = 0; i < c.bad.size(); ++i)
            block[100 + 500 * i] = c.bad[i];

        for (int hop = 0; hop < 5; ++hop)
        {
            feeder.feed (hop == 0 ? block : testsupport::randomSignal (2048, 13 + (unsigned) hop), rng);
            e.runWorkerPass();
            // The frames at hops 0 to 3 all include the bad block, since each spans four hops.
            // From hop 4 on, frames are clean again and are counted, both in the target sum and in
            // the live history.
            EXPECT_EQ (e.targetBlockCount, hop < 4 ? 1 : 2) << c.name << ", hop " << hop;
            EXPECT_EQ (e.liveHistory.size(), hop < 4 ? 1u : 2u) << c.name << ", hop " << hop;
        }

        EXPECT_TRUE (std::all_of (e.targetSum.begin(), e.targetSum.end(), [] (float bin) { return std::isfinite (bin); })) << c.name;

        // Recording stops and a rebuild is asked for, so this pass designs from the finite sum.
        e.recordTarget = false;
        e.rebuildNeeded = true;
        e.runWorkerPass();
        EXPECT_FALSE (e.impulseResponse.empty()) << c.name << ": the design works";
    }
}
