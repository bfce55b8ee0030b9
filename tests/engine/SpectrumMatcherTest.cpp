/*
 * Tests SpectrumMatcher's parameter handling, spectrum loading, swapping, live averaging and the
 * worker that designs the correction. Most tests take the engine held by a QuietEngine and read or
 * set its fields directly, so they pin down which fields each call touches. setParameter stores
 * the normalized value, maps it into a field and raises rebuildNeeded only for values the design
 * reads, while setTargetSpectrum and setSourceSpectrum fill the summed spectra. The last tests
 * count designs over worker passes through testsupport helpers to fix when a failed design is
 * tried again.
 */
#include "engine/SpectrumMatcher.h"
#include "engine/ParameterMapping.h"
#include "processor/Parameters.h"
#include "support/RandomSignal.h"
#include "support/StoppedWorker.h"
#include "support/UndesignableSpectra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Builds 4096 values rising by one from start, so bin i holds start + i; ramp (10.0f) puts 10 in
// bin 0 and 4105 in bin 4095, which the mirroring test checks at both ends.
std::vector<float> ramp (float start)
{
    std::vector<float> values (4096);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = start + (float) i;
    return values;
}

// Applies one value with the request flag cleared first, and says whether it asked for a rebuild.
bool requestsRebuild (SpectrumMatcher& engine, int index, double value)
{
    // Clearing first makes the result reflect this call alone, since an earlier call may have left
    // the flag set.
    engine.rebuildNeeded = false;
    engine.setParameter (index, value);
    return engine.rebuildNeeded;
}

// One frame's worth of noise through the capture; the next worker pass analyses it.
void captureOneFrame (SpectrumMatcher& engine)
{
    // The fixed seed 7 gives the same frame on every run, in one mono channel of exactly
    // engine::frameSize samples.
    const auto noise = testsupport::randomSignal (engine::frameSize, 7);
    juce::AudioBuffer<float> buffer (1, engine::frameSize);
    std::copy (noise.begin(), noise.end(), buffer.getWritePointer (0));
    engine.process (buffer);
}
} // namespace

TEST (SpectrumMatcher, StartStateAfterApplyingZeros)
{
    // Every expected value below is what a zero maps to, for example highs at 2000 Hz, an IR of
    // 1024 samples at 44100, both gains at 0.001, with the host rate at 48000.
    QuietEngine quiet;
    auto& e = quiet.engine;

    EXPECT_EQ (e.smoothAmount, 0.0f);
    EXPECT_EQ (e.lowsHz, 0.0f);
    EXPECT_EQ (e.highsHz, 2000.0f);
    EXPECT_EQ (e.amount, 0.0f);
    EXPECT_EQ (e.irLength, 1024);
    EXPECT_EQ (e.irSampleRate, 44100);
    EXPECT_FALSE (e.normalizeOutput);
    EXPECT_FALSE (e.stereoInput);
    EXPECT_EQ (e.targetGain, 0.001f);
    EXPECT_EQ (e.sourceGain, 0.001f);
    EXPECT_FALSE (e.auditionEnabled);
    EXPECT_FALSE (e.liveEnabled);
    EXPECT_EQ (e.sampleRate, 48000);
    EXPECT_EQ (e.fifoPos, 0);
    EXPECT_EQ (e.targetBlockCount, 0);
    EXPECT_EQ (e.sourceBlockCount, 0);
    EXPECT_TRUE (e.liveHistory.empty());

    // 1, raised once by applying "Live"; each worker rebuild before the stop adds one.
    if (e.convolvers.newest() == nullptr)
        EXPECT_EQ (e.changeCounter, 2);
    else
        EXPECT_GE (e.changeCounter, 3);
}

TEST (SpectrumMatcher, AppliesEachParameterAndAsksForRebuildsOnlyWhereTheyMatter)
{
    QuietEngine quiet;
    auto& e = quiet.engine;

    // Each design parameter asks for a rebuild; lows at 1.0 maps to 500 Hz, and highs at 1.0 maps
    // to 24000 Hz, which equals half of the 48000 host rate.
    EXPECT_TRUE (requestsRebuild (e, ParameterIndex::smooth, 0.25));
    EXPECT_EQ (e.smoothAmount, 0.25f);
    EXPECT_TRUE (requestsRebuild (e, ParameterIndex::lows, 1.0));
    EXPECT_EQ (e.lowsHz, 500.0f);
    EXPECT_TRUE (requestsRebuild (e, ParameterIndex::highs, 1.0));
    EXPECT_EQ (e.highsHz, 24000.0f);
    EXPECT_TRUE (requestsRebuild (e, ParameterIndex::amount, 0.5));
    EXPECT_EQ (e.amount, 0.5f);
    // Target gain at 0.0 maps to 0.001 and source gain at 0.5 maps to 1.0.
    EXPECT_TRUE (requestsRebuild (e, ParameterIndex::gainTarget, 0.0));
    EXPECT_EQ (e.targetGain, 0.001f);
    EXPECT_TRUE (requestsRebuild (e, ParameterIndex::gainSource, 0.5));
    EXPECT_EQ (e.sourceGain, 1.0f);
    EXPECT_TRUE (requestsRebuild (e, ParameterIndex::gainTarget, 0.0)); // every application, changed or not

    // Length, rate and output level only when the applied value changes.
    EXPECT_TRUE (requestsRebuild (e, ParameterIndex::irLength, 0.6));
    EXPECT_EQ (e.irLength, 4096);
    // 0.7 still maps to 4096, so the applied length is unchanged and no rebuild is asked for; 0.8
    // then moves it to 8192.
    EXPECT_FALSE (requestsRebuild (e, ParameterIndex::irLength, 0.7));
    EXPECT_TRUE (requestsRebuild (e, ParameterIndex::irLength, 0.8));
    EXPECT_EQ (e.irLength, 8192);
    EXPECT_TRUE (requestsRebuild (e, ParameterIndex::samplerate, 0.35));
    EXPECT_EQ (e.irSampleRate, 48000);
    // 0.48 still maps to 48000, the same as 0.35, so nothing changes.
    EXPECT_FALSE (requestsRebuild (e, ParameterIndex::samplerate, 0.48));
    EXPECT_TRUE (requestsRebuild (e, ParameterIndex::outputLevel, 0.5));
    EXPECT_TRUE (e.normalizeOutput);
    // normalizeOutput is already on from 0.5, so 0.9 changes nothing.
    EXPECT_FALSE (requestsRebuild (e, ParameterIndex::outputLevel, 0.9));

    // The switches that never touch the design. "Audition" is on at 0.5 (it was mapped already).
    EXPECT_FALSE (requestsRebuild (e, ParameterIndex::stereoIn, 1.0));
    EXPECT_TRUE (e.stereoInput);
    EXPECT_FALSE (requestsRebuild (e, ParameterIndex::audition, 0.5));
    EXPECT_TRUE (e.auditionEnabled);
    // Exactly 0.5 leaves live off while audition at 0.5 is on, so the two switches use different
    // thresholds.
    EXPECT_FALSE (requestsRebuild (e, ParameterIndex::live, 0.5));
    EXPECT_FALSE (e.liveEnabled); // the engine's own threshold: above 0.5 only
    EXPECT_FALSE (requestsRebuild (e, ParameterIndex::live, 0.51));
    EXPECT_TRUE (e.liveEnabled);

    // parameterValues keeps the normalized values passed in, not the mapped ones.
    EXPECT_EQ (e.parameterValues[ParameterIndex::amount], 0.5f);
    EXPECT_EQ (e.parameterValues[ParameterIndex::live], 0.51f);
}

TEST (SpectrumMatcher, LiveRestartsTheLiveViewOnEveryApplication)
{
    QuietEngine quiet;
    auto& e = quiet.engine;
    // A filled history and a moved fifo make the reset below visible.
    e.liveHistory.assign (3, std::vector<float> (8192, 1.0f));
    e.fifoPos = 5000;
    const int counter = e.changeCounter;

    e.setParameter (ParameterIndex::live, 0.0); // unchanged value

    EXPECT_TRUE (e.liveHistory.empty());
    EXPECT_EQ (e.fifoPos, 0);
    EXPECT_EQ (e.changeCounter, counter + 1);

    e.fifoPos = 100;
    // applyAllParameters reapplies live among the others, so it rewinds the fifo again and adds
    // exactly one more change.
    e.applyAllParameters();
    EXPECT_EQ (e.fifoPos, 0);
    EXPECT_EQ (e.changeCounter, counter + 2);
}

TEST (SpectrumMatcher, ApplyAllParametersReappliesTheStoredValues)
{
    QuietEngine quiet;
    auto& e = quiet.engine;
    // highsHz is then overwritten directly and the host rate changed, so after reapplying, the
    // value comes from the stored 0.5 mapped at 44100, giving 9333.334 rather than 123.
    e.setParameter (ParameterIndex::highs, 0.5);
    e.highsHz = 123.0f;
    e.sampleRate = 44100;

    e.applyAllParameters();

    EXPECT_EQ (e.highsHz, 9333.334f);
    EXPECT_EQ (e.parameterValues[ParameterIndex::highs], 0.5f);
}

TEST (SpectrumMatcher, SetSpectrumTakesExactly4096ValuesAndMirrorsThem)
{
    for (const bool target : { true, false })
    {
        QuietEngine quiet;
        auto& e = quiet.engine;
        // The same checks run on the target and the source side by binding references to whichever
        // sum, count and setter belong to it.
        auto& sum = target ? e.targetSum : e.sourceSum;
        auto& count = target ? e.targetBlockCount : e.sourceBlockCount;
        auto set = [&] (std::vector<float> v) { target ? e.setTargetSpectrum (std::move (v)) : e.setSourceSpectrum (std::move (v)); };
        // Sizes one off either way and empty are rejected: nothing is counted, bin 1 stays zero
        // and no rebuild is asked for.
        for (const size_t wrongSize : { 4095u, 4097u, 0u })
        {
            e.rebuildNeeded = false;
            set (std::vector<float> (wrongSize, 3.0f));
            EXPECT_EQ (count, 0);
            EXPECT_EQ (sum[1], 0.0f);
            EXPECT_FALSE (e.rebuildNeeded);
        }

        const int counter = e.changeCounter;
        set (ramp (10.0f));

        EXPECT_EQ (count, 1);
        EXPECT_TRUE (e.rebuildNeeded);
        // A load asks for a rebuild but leaves changeCounter alone.
        EXPECT_EQ (e.changeCounter, counter);
        EXPECT_EQ (sum[0], 10.0f);
        EXPECT_EQ (sum[4095], 4105.0f);
        EXPECT_EQ (sum[4096], sum[4095]) << "the bin no file holds takes its neighbour's value";
        // Bins above 4096 mirror those below it, bin 8192 - k holding bin k's value, so bin 8191
        // equals bin 1.
        for (int k = 1; k < 4096; ++k)
            ASSERT_EQ (sum[(size_t) (8192 - k)], sum[(size_t) k]);
    }
}

TEST (SpectrumMatcher, SwapExchangesBothSidesAndRecomputesTheCurveAtOnce)
{
    QuietEngine quiet;
    auto& e = quiet.engine;
    e.setTargetSpectrum (ramp (1.0f));
    // Counts are set after the load so the swap can be seen exchanging them: 3 and 5 come back as
    // 5 and 3.
    e.targetBlockCount = 3;
    e.sourceSum.fill (2.0f);
    e.sourceBlockCount = 5;
    // A sentinel of -1 shows whether the swap recomputed the curve itself.
    e.correctionCurve.fill (-1.0f);
    e.rebuildNeeded = false;
    const int counter = e.changeCounter;

    e.swapSpectra();

    EXPECT_EQ (e.targetBlockCount, 5);
    EXPECT_EQ (e.sourceBlockCount, 3);
    // Bin 100 of a ramp from 1.0 holds 101 and moves to the source side, while the target takes
    // the filled 2.0.
    EXPECT_EQ (e.targetSum[100], 2.0f);
    EXPECT_EQ (e.sourceSum[100], 101.0f);
    EXPECT_EQ (e.changeCounter, counter + 1);
    // The swap recomputes the curve itself instead of leaving a rebuild to the worker.
    EXPECT_FALSE (e.rebuildNeeded);
    EXPECT_NE (e.correctionCurve[4096], -1.0f); // recomputed
}

TEST (SpectrumMatcher, LiveAverageIsTheMeanOfTheHistoryAndNaNWhenEmpty)
{
    QuietEngine quiet;
    auto& e = quiet.engine;
    std::vector<float> out (8192, 0.0f);

    e.getLiveAverage (out.data());
    EXPECT_TRUE (std::isnan (out[0]));
    EXPECT_TRUE (std::isnan (out[4095]));
    EXPECT_TRUE (std::isnan (out[8191]));

    e.liveHistory = { std::vector<float> (8192, 1.0f), std::vector<float> (8192, 2.0f) };
    // Bin 4096 holds a marker the average must not overwrite, while the other bins checked get the
    // mean of 1 and 2, which is 1.5.
    out[4096] = 42.0f;
    e.getLiveAverage (out.data());
    EXPECT_EQ (out[0], 1.5f);
    EXPECT_EQ (out[2000], 1.5f);
    EXPECT_EQ (out[8191], 1.5f);
    EXPECT_EQ (out[4096], 42.0f); // the caller's value stays
}

TEST (SpectrumMatcher, DestructionWaitsForTheWorker)
{
    // The worker rebuilds every pass while nothing is recorded; destroying the
    // engine in the middle of that must wait for the pass and its callback.
    for (int i = 0; i < 20; ++i)
    {
        // Counts callbacks still inside their body; a non-zero value after the engine's scope
        // would mean destruction returned while one was running.
        std::atomic<int> callbacksRunning { 0 };
        {
            SpectrumMatcher e;
            {
                // Assigned under the engine's mutex, since the worker thread may be running
                // already.
                const std::lock_guard<std::mutex> lock (e.mutex);
                e.onIrChanged = [&] { ++callbacksRunning; juce::Thread::sleep (2); --callbacksRunning; };
            }
            // Sleeping 0 to 19 ms moves the moment of teardown across the worker's pass and its
            // callback from round to round.
            juce::Thread::sleep (i);
        }
        EXPECT_EQ (callbacksRunning, 0);
    }
}

// A finite curve whose design fails would fail the same way on every pass, each
// time at the cost of a whole design under the mutex: it is tried again only
// after a change to something the design reads, and then once.
TEST (SpectrumMatcher, AFailedDesignOfAFiniteCurveWaitsForAChangeToWhatItReads)
{
    // Each case pairs a change with the number of designs the next 10 passes must run: 1 where the
    // change touches something the design reads, 0 otherwise.
    struct Change
    {
        const char* what;
        int designs;
        std::function<void (SpectrumMatcher&)> make;
    };

    const Change changes[] = {
        { "nothing", 0, [] (SpectrumMatcher&) {} },
        { "a parameter the design reads", 1, [] (SpectrumMatcher& e) { e.setParameter (ParameterIndex::amount, 0.9); } },
        { "the response length", 1, [] (SpectrumMatcher& e) { e.setParameter (ParameterIndex::irLength, 0.8); } },
        { "the same response length", 0, [] (SpectrumMatcher& e) { e.setParameter (ParameterIndex::irLength, 0.5); } },
        { "a parameter it does not read", 0, [] (SpectrumMatcher& e) { e.setParameter (ParameterIndex::stereoIn, 0.0); } },
        { "every parameter again, as a new host rate and a restore do", 1,
          [] (SpectrumMatcher& e) { e.sampleRate = 44100; e.applyAllParameters(); } },
        { "a new load", 1, [] (SpectrumMatcher& e) { testsupport::loadUndesignableSpectra (e); } },
        { "a recorded frame", 1, [] (SpectrumMatcher& e) { e.recordTarget = true; captureOneFrame (e); } },
        { "a frame for the live view alone", 0, [] (SpectrumMatcher& e) { e.liveEnabled = true; captureOneFrame (e); } },
        { "a swap", 1, [] (SpectrumMatcher& e) { e.swapSpectra(); } },
        { "new host blocks, which need new convolvers", 1, [] (SpectrumMatcher& e) { e.prepareForBlocks (4096); } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        QuietEngine quiet;
        auto& e = quiet.engine;
        // Starts from the parameter defaults rather than the zeros, then loads spectra whose
        // finite curve cannot be designed.
        for (int i = 0; i < numParameters; ++i)
            e.setParameter (i, parameterDefaults[(size_t) i]);
        testsupport::loadUndesignableSpectra (e);

        // ASSERT ends the case early if the setup did not give one failing design, since the
        // counts after the change would mean nothing then.
        ASSERT_EQ (testsupport::designsInPasses (e, 1), 1);
        ASSERT_TRUE (testsupport::lastDesignFailedOnAFiniteCurve (e));
        EXPECT_EQ (testsupport::designsInPasses (e, 10), 0) << "no retry while nothing changes";

        change.make (e);
        // Ten passes, so a retry on every pass would show as 10 rather than 1.
        EXPECT_EQ (testsupport::designsInPasses (e, 10), change.designs);
    }
}

TEST (SpectrumMatcher, ACurveThatIsNotFiniteIsTriedAgainOnEveryPass)
{
    // Nothing recorded: the cheap retry, until the first target frame.
    QuietEngine quiet;
    auto& e = quiet.engine;
    EXPECT_EQ (testsupport::designsInPasses (e, 10), 10);

    e.recordTarget = true;
    captureOneFrame (e);
    // After one recorded target frame, 10 passes design once and then stop, leaving a response
    // behind.
    EXPECT_EQ (testsupport::designsInPasses (e, 10), 1);
    // The lock keeps the worker from writing impulseResponse while it is read.
    const std::lock_guard<std::mutex> lock (e.mutex);
    EXPECT_FALSE (e.impulseResponse.empty());
}
