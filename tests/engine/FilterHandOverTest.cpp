// A parameter change while auditioning: the worker installs a new filter and
// the output moves from the old filter to the new one without a gap.
#include "engine/Crossfade.h"
#include "engine/SpectrumMatcher.h"
#include "engine/ParameterMapping.h"
#include "support/RandomSignal.h"
#include "support/RealtimeProbe.h"
#include "support/RecordedSpectra.h"
#include "support/StoppedWorker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int blockSize = 512;
constexpr int rate = 48000;

// The whole input through one fixed filter, from its first sample on.
std::vector<float> filtered (const std::vector<float>& response, const std::vector<float>& input, size_t start = 0)
{
    fftconvolver::FFTConvolver convolver;
    convolver.init (64, response.data(), response.size());
    std::vector<float> out (input.size(), 0.0f);
    convolver.process (input.data() + start, out.data() + start, input.size() - start);
    return out;
}

struct Transition
{
    const char* name;
    int index;
    double from, to;
};

struct Outcome
{
    std::vector<float> input, output, before, after; // channel 0; before and after: each filter on the whole input
    std::vector<float> afterFromInstall;              // the new filter started fresh where it was installed
    size_t installedAt = 0;
    int responseLength = 0;
    int fadeLength = 0;
};

// Auditions noise through the engine, changes one parameter at block 20, runs
// the worker's pass before block 21, and goes on for a second.
Outcome run (const Transition& t)
{
    QuietEngine quiet;
    auto& e = quiet.engine;
    testsupport::loadMatchableSpectra (e);
    e.setParameter (ParameterIndex::irLength, 0.5); // 4096 taps
    e.setParameter (t.index, t.from);
    e.setParameter (ParameterIndex::audition, 1.0);
    e.runWorkerPass();

    Outcome o;
    o.before = e.impulseResponse;
    o.input = testsupport::randomSignal ((size_t) blockSize * 94, 11); // about a second
    o.output.resize (o.input.size());
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (size_t done = 0, block = 0; done < o.input.size(); done += blockSize, ++block)
    {
        if (block == 20)
            e.setParameter (t.index, t.to);

        if (block == 21)
        {
            e.runWorkerPass();
            o.installedAt = done;
        }

        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (o.input.data() + done, blockSize, buffer.getWritePointer (ch));

        e.process (buffer);
        std::copy_n (buffer.getReadPointer (0), blockSize, o.output.data() + done);
    }

    o.after = e.impulseResponse;
    o.responseLength = (int) o.after.size();
    o.fadeLength = rate * engine::handOverFadeMs / 1000;
    o.afterFromInstall = filtered (o.after, o.input, o.installedAt);
    o.before = filtered (o.before, o.input);
    o.after = filtered (o.after, o.input);
    return o;
}

float peakOf (const std::vector<float>& x)
{
    float peak = 0.0f;
    for (auto v : x)
        peak = std::max (peak, std::abs (v));
    return peak;
}
} // namespace

TEST (FilterHandOver, FromTheOldFilterToTheNewWithoutAGap)
{
    const Transition transitions[] = {
        { "large: Amount 0.2 to 1.0", ParameterIndex::amount, 0.2, 1.0 },
        { "small: Amount 0.98 to 1.0", ParameterIndex::amount, 0.98, 1.0 },
        { "length: IR Length 4096 to 8192", ParameterIndex::irLength, 0.5, 0.8 },
    };

    for (const auto& t : transitions)
    {
        const auto o = run (t);
        ASSERT_NE (o.before, o.after) << t.name;
        const auto rounding = 1e-5f * peakOf (o.after);
        const auto fadeStart = o.installedAt + (size_t) o.responseLength;
        const auto fadeEnd = fadeStart + (size_t) o.fadeLength;

        // Until the new filter has heard a whole response length: the old one, to the bit.
        for (size_t i = 0; i < fadeStart; ++i)
            ASSERT_EQ (o.output[i], o.before[i]) << t.name << " at " << i;

        // The crossfade stays between the two filters' outputs.
        for (size_t i = fadeStart; i < fadeEnd; ++i)
        {
            ASSERT_GE (o.output[i], std::min (o.before[i], o.after[i]) - rounding) << t.name << " at " << i;
            ASSERT_LE (o.output[i], std::max (o.before[i], o.after[i]) + rounding) << t.name << " at " << i;
        }

        // Then the new filter applied to the whole input: within rounding of one
        // that heard everything, and bit for bit the convolver started at the install.
        for (size_t i = fadeEnd; i < o.output.size(); ++i)
        {
            ASSERT_NEAR (o.output[i], o.after[i], rounding) << t.name << " at " << i;
            ASSERT_EQ (o.output[i], o.afterFromInstall[i]) << t.name << " at " << i;
        }

        // What a filter started without history would have played: the dip this
        // avoids, hundreds of times the rounding allowed above.
        float missingTail = 0.0f;
        for (size_t i = o.installedAt; i < fadeStart; ++i)
            missingTail = std::max (missingTail, std::abs (o.afterFromInstall[i] - o.after[i]));
        EXPECT_GT (missingTail, 0.005f * peakOf (o.after)) << t.name;
    }
}

TEST (FilterHandOver, SteadyOutputIsTheFilterAloneBitForBit)
{
    // No change: the output is exactly what the one convolver gives.
    const auto o = run ({ "unchanged", ParameterIndex::amount, 0.5, 0.5 });
    EXPECT_EQ (o.before, o.after);
    EXPECT_EQ (o.output, o.before);
}

TEST (FilterHandOver, HandsOverWithoutAllocatingOrLocking)
{
    if (! realtime::available())
        GTEST_SKIP() << "sanitizer builds own malloc and the pthread calls";

    QuietEngine quiet;
    auto& e = quiet.engine;
    testsupport::loadMatchableSpectra (e);
    e.setParameter (ParameterIndex::irLength, 0.0);
    e.setParameter (ParameterIndex::audition, 1.0);
    e.runWorkerPass();

    juce::AudioBuffer<float> buffer (2, 300);
    const auto noise = testsupport::randomSignal (300, 3);
    realtime::Counts counts;
    int handOverBlocks = 0;

    for (int block = 0; block < 400; ++block)
    {
        if (block % 7 == 0)
        {
            e.setParameter (ParameterIndex::amount, 0.3 + 0.001 * block); // a new filter now and then,
            e.runWorkerPass();                                              // some while one is handed over to
        }

        for (int ch = 0; ch < 2; ++ch)
            std::copy (noise.begin(), noise.end(), buffer.getWritePointer (ch));

        handOverBlocks += e.convolvers.incoming() != nullptr ? 1 : 0;
        const realtime::ScopedProbe probe;
        e.process (buffer);
        counts.allocations += probe.counts().allocations;
        counts.frees += probe.counts().frees;
        counts.locks += probe.counts().locks;
    }

    EXPECT_GT (handOverBlocks, 100);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
    EXPECT_EQ (counts.locks, 0);
}

TEST (FilterHandOver, CrossfadeIsExactWhereBothAgreeAndEndsOnTheNewSignal)
{
    const std::vector<float> from { 1.0f, -0.3f, 0.7f, 0.25f }, to { 1.0f, 0.9f, -0.7f, 0.5f };
    std::vector<float> out (4);

    crossfade (out.data(), from.data(), to.data(), 4, 0, 4);
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_NEAR (out[1], -0.3f + 0.5f * 1.2f, 1e-7f);
    EXPECT_NEAR (out[2], 0.7f - 0.75f * 1.4f, 1e-7f);
    EXPECT_EQ (out[3], 0.5f);

    // A stretch that starts within the fade takes up its weights.
    crossfade (out.data(), from.data() + 2, to.data() + 2, 2, 2, 4);
    EXPECT_NEAR (out[0], 0.7f - 0.75f * 1.4f, 1e-7f);
    EXPECT_EQ (out[1], 0.5f);
}
