/*
 * Checks FFTConvolver against a direct double-precision convolution and against itself under
 * different splits of the input into process calls. Each test inits a convolver with a response, a
 * block size and, optionally, a call-size hint set before init, then feeds samples through
 * convolveInCalls in a chosen sequence of call lengths. Outputs are compared bit for bit where
 * only the split differs, and within 1e-5 of the rms where the plan changes the rounding. Cases
 * run with every kernel set from runnableKernels, and the last test checks that process makes no
 * allocation, free or lock.
 */
#include "engine/fftconvolver/FFTConvolver.h"

#include "support/RealtimeProbe.h"
#include "support/RandomSignal.h"
#include "support/RunnableKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace fftconvolver
{
namespace
{
using testsupport::randomSignal;
using testsupport::runnableKernels;

// Call lengths drawn from the given ones, in a random order that repeats per seed.
std::vector<size_t> callLengthsFrom (const std::vector<size_t>& choices, size_t total, unsigned seed)
{
    std::mt19937 rng (seed);
    std::vector<size_t> lengths;

    for (size_t done = 0; done < total;)
    {
        // Picks a choice by rng() modulo the count and clamps it to what remains, so the lengths
        // sum to total exactly: with 100 left, a draw of 20000 becomes 100. Zero choices add a
        // call that makes no progress.
        const auto n = std::min (total - done, choices[rng() % choices.size()]);
        lengths.push_back (n);
        done += n;
    }

    return lengths;
}

// The call lengths the host may use.
std::vector<size_t> randomCallLengths (size_t total, unsigned seed)
{
    // Covers empty calls, a single sample, lengths just under and over 64, powers of two, and
    // 20000 for a call that spans many blocks.
    return callLengthsFrom ({ 0, 1, 63, 64, 65, 20000, 7, 128, 256, 511, 512 }, total, seed);
}

// Calls of the plan's block size, cut now and then by lengths around it: what a
// host sends that mostly keeps its buffer size but splits some buffers.
std::vector<size_t> callLengthsAround (size_t blockSize, size_t total, unsigned seed)
{
    // Listing blockSize three times weights the draw toward it, about 3 in 11; for 64, the other
    // choices are 0, 1, 63, 65, 35, 128, 185 and 17.
    return callLengthsFrom ({ blockSize, blockSize, blockSize, 0, 1, blockSize - 1, blockSize + 1, blockSize / 2 + 3,
                              2 * blockSize, 3 * blockSize - 7, 17 }, total, seed);
}

std::vector<float> convolveInCalls (FFTConvolver& convolver, const std::vector<float>& x, const std::vector<size_t>& callLengths)
{
    // 12345 marks samples the convolver never wrote, so a skipped output sample fails any
    // comparison.
    std::vector<float> y (x.size(), 12345.0f);
    size_t done = 0;

    for (auto n : callLengths)
    {
        // Flags a sequence that would overrun, then clamps it so the test still runs.
        EXPECT_LE (done + n, x.size());
        n = std::min (n, x.size() - done);
        convolver.process (x.data() + done, y.data() + done, n);
        done += n;
    }

    return y;
}

std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);

    // Causal and cut to x's length; k <= n keeps x[n - k] in range, and the sums run in double to
    // serve as the exact reference.
    for (size_t n = 0; n < x.size(); ++n)
        for (size_t k = 0; k < h.size() && k <= n; ++k)
            y[n] += (double) h[k] * (double) x[n - k];

    return y;
}

struct ResponseCase
{
    size_t taps;
    size_t blockSize;
    // 0 gives no hint; the default of 64 is what the cases with block size 64 and no hint expect.
    size_t callSizeHint = 0;
    size_t plannedBlockSize = 64;
};

class ConvolverAgainstDirect : public ::testing::TestWithParam<std::tuple<ResponseCase, const Kernels*>> {};

// Random taps of equal weight, so that an error in any partition shows as much as
// one in the first. Float rounding grows with the transform's log2 size and is of
// the order of the output's rms times float epsilon; 1e-5 of the rms of the
// exact output leaves room for that and still catches a single misplaced tap.
TEST_P (ConvolverAgainstDirect, MatchesDoublePrecisionConvolution)
{
    const auto [responseCase, kernels] = GetParam();
    const auto [taps, blockSize, hint, plannedBlockSize] = responseCase;
    // The response is seeded by its length, and the input is long enough (2 * taps + 25000) for
    // the whole tail of the response to act on it.
    const auto h = randomSignal (taps, (unsigned) taps);
    const auto x = randomSignal (2 * taps + 25000, 3);

    FFTConvolver convolver;
    convolver.setCallSizeHint (responseCase.callSizeHint);
    ASSERT_TRUE (convolver.init (blockSize, h.data(), h.size(), *kernels));
    const auto planned = convolver.plannedBlockSize();
    EXPECT_EQ (planned, responseCase.plannedBlockSize);
    // Without a hint the calls come in random host lengths; with one they cluster around the
    // planned size.
    const auto calls = responseCase.callSizeHint == 0 ? randomCallLengths (x.size(), (unsigned) taps + 1)
                                                      : callLengthsAround (planned, x.size(), (unsigned) taps + 1);
    const auto y = convolveInCalls (convolver, x, calls);
    const auto expected = directConvolution (x, h);

    double expectedRms = 0.0;

    for (auto v : expected)
        expectedRms += v * v;

    expectedRms = std::sqrt (expectedRms / (double) expected.size());
    double worst = 0.0;

    for (size_t n = 0; n < x.size(); ++n)
        worst = std::max (worst, std::abs (y[n] - expected[n]));

    EXPECT_LT (worst, 1e-5 * expectedRms) << "rms " << expectedRms;
}

std::string caseAndKernels (const ::testing::TestParamInfo<ConvolverAgainstDirect::ParamType>& info)
{
    const auto [responseCase, kernels] = info.param;
    // Names look like 1000taps_100block_0calls_ followed by the kernel set's name.
    return std::to_string (responseCase.taps) + "taps_" + std::to_string (responseCase.blockSize) + "block_"
         + std::to_string (responseCase.callSizeHint) + "calls_" + kernels->name;
}

// With no hint, block sizes 1, 100 and 5000 are planned as 16, 128 and 1024; on 8192 taps, hints
// of 1536 and 8192 plan 512 and 4096, while hints of 480, 441 and 32, or 1024 on 64 taps, keep 64.
INSTANTIATE_TEST_SUITE_P (Lengths, ConvolverAgainstDirect, ::testing::Combine (::testing::Values (
    ResponseCase { 1, 64 }, ResponseCase { 2, 64 }, ResponseCase { 17, 64 }, ResponseCase { 64, 64 },
    ResponseCase { 65, 64 }, ResponseCase { 129, 64 }, ResponseCase { 513, 64 }, ResponseCase { 1024, 64 },
    ResponseCase { 2048, 64 }, ResponseCase { 3001, 64 }, ResponseCase { 4096, 64 }, ResponseCase { 8191, 64 },
    ResponseCase { 8192, 64 }, ResponseCase { 20000, 64 },
    // Block sizes the engine never passes: rounded, the result unchanged.
    ResponseCase { 1000, 1, 0, 16 }, ResponseCase { 1000, 100, 0, 128 }, ResponseCase { 3000, 5000, 0, 1024 },
    // Blocks of the caller's size: the head alone, the head and later levels,
    // partitions beyond the response, and hints that leave the plan as it was.
    ResponseCase { 100, 64, 128, 128 }, ResponseCase { 1024, 64, 256, 256 }, ResponseCase { 1024, 64, 1024, 1024 },
    ResponseCase { 8192, 64, 128, 128 }, ResponseCase { 8192, 64, 512, 512 }, ResponseCase { 8192, 64, 1536, 512 },
    ResponseCase { 8192, 64, 2048, 2048 }, ResponseCase { 8192, 64, 8192, 4096 }, ResponseCase { 20000, 64, 1024, 1024 },
    ResponseCase { 3001, 64, 4096, 4096 }, ResponseCase { 64, 64, 1024, 64 }, ResponseCase { 8192, 64, 480, 64 },
    ResponseCase { 8192, 64, 441, 64 }, ResponseCase { 8192, 64, 64, 64 }, ResponseCase { 8192, 64, 32, 64 }),
    ::testing::ValuesIn (runnableKernels())), caseAndKernels);

TEST (FFTConvolver, ResultDoesNotDependOnTheSplitIntoCalls)
{
    const auto h = randomSignal (8192, 5);
    const auto x = randomSignal (64 * 1000, 6);
    // One-sample calls and a single call over all 64000 samples are the two extremes of the split.
    const std::vector<size_t> everySample (x.size(), 1);
    const std::vector<size_t> whole { x.size() };

    for (const auto* kernels : runnableKernels())
    {
        SCOPED_TRACE (kernels->name);
        FFTConvolver reference;
        reference.init (64, h.data(), h.size(), *kernels);
        // The reference is fed in 64-sample calls, the plan's block size; every other split must
        // equal it bit for bit.
        const auto expected = convolveInCalls (reference, x, std::vector<size_t> (x.size() / 64, 64));

        for (const auto& split : { everySample, whole, randomCallLengths (x.size(), 9) })
        {
            FFTConvolver convolver;
            convolver.init (64, h.data(), h.size(), *kernels);
            EXPECT_EQ (convolveInCalls (convolver, x, split), expected);
        }
    }
}

// Blocks of the caller's size give today's output up to rounding, however the
// calls actually come: as announced, cut around the block size, sample by sample.
TEST (FFTConvolver, CallSizeHintChangesTheRoundingOnly)
{
    const auto h = randomSignal (8192, 25);
    const auto x = randomSignal (4096 * 12, 26);

    for (const auto* kernels : runnableKernels())
    {
        FFTConvolver reference;
        reference.init (64, h.data(), h.size(), *kernels);
        // The reference has no hint; a hinted plan partitions differently, hence a tolerance
        // instead of equality.
        const auto expected = convolveInCalls (reference, x, std::vector<size_t> (x.size() / 64, 64));
        double rms = 0.0;

        for (auto v : expected)
            rms += (double) v * v;

        rms = std::sqrt (rms / (double) expected.size());

        for (size_t hint : { 128u, 1024u, 4096u })
        {
            // Each hint is tried with calls of exactly its size, calls cut around it, and one
            // sample at a time.
            const std::vector<std::vector<size_t>> splits { std::vector<size_t> (x.size() / hint, hint),
                                                            callLengthsAround (hint, x.size(), (unsigned) hint),
                                                            std::vector<size_t> (x.size(), 1) };

            for (const auto& split : splits)
            {
                FFTConvolver convolver;
                convolver.setCallSizeHint (hint);
                convolver.init (64, h.data(), h.size(), *kernels);
                const auto y = convolveInCalls (convolver, x, split);
                double worst = 0.0;

                for (size_t n = 0; n < x.size(); ++n)
                    worst = std::max (worst, (double) std::abs (y[n] - expected[n]));

                EXPECT_LT (worst, 1e-5 * rms) << kernels->name << ", blocks of " << hint << ", " << split.size() << " calls";
            }
        }
    }
}

TEST (FFTConvolver, UnitImpulseGivesTheInputBack)
{
    const float unit = 1.0f;
    const auto x = randomSignal (5000, 8);

    for (const auto* kernels : runnableKernels())
    {
        FFTConvolver convolver;
        // A single tap of 1.0 must return the input exactly, whatever the call lengths.
        convolver.init (64, &unit, 1, *kernels);
        EXPECT_EQ (convolveInCalls (convolver, x, randomCallLengths (x.size(), 10)), x) << kernels->name;
    }
}

TEST (FFTConvolver, DropsTrailingSamplesBelowThreshold)
{
    auto h = randomSignal (3000, 12);
    // From sample 1000 on, the response holds only magnitude 0.9e-6, with one sample negative so
    // the sign is not what drops it; the output must equal a 1000-tap init exactly.
    std::fill (h.begin() + 1000, h.end(), 0.9e-6f);
    h[2000] = -0.9e-6f;
    const auto x = randomSignal (6000, 13);

    FFTConvolver full, trimmed;
    full.init (64, h.data(), h.size());
    trimmed.init (64, h.data(), 1000);
    const std::vector<size_t> calls { x.size() };
    EXPECT_EQ (convolveInCalls (full, x, calls), convolveInCalls (trimmed, x, calls));
}

TEST (FFTConvolver, SilentWithoutAResponse)
{
    const std::vector<float> faint (4096, 0.99e-6f);
    const auto x = randomSignal (3000, 14);
    const std::vector<float> silence (x.size(), 0.0f);
    const std::vector<size_t> calls { 100, 0, 2900 };

    // No init at all, a response made entirely of 0.99e-6, a null pointer with a length of 100,
    // and a zero block size that init rejects by returning false; each must output zeros, across
    // an empty call too.
    FFTConvolver fresh, belowThreshold, noSamples, noBlockSize;
    belowThreshold.init (64, faint.data(), faint.size());
    noSamples.init (64, nullptr, 100);
    EXPECT_FALSE (noBlockSize.init (0, faint.data(), faint.size()));

    for (auto* convolver : { &fresh, &belowThreshold, &noSamples, &noBlockSize })
        EXPECT_EQ (convolveInCalls (*convolver, x, calls), silence);
}

TEST (FFTConvolver, KeepsItsOwnCopyOfTheResponse)
{
    auto h = randomSignal (2500, 15);
    const auto x = randomSignal (8000, 16);
    const std::vector<size_t> calls { x.size() };

    FFTConvolver reference, convolver;
    reference.init (64, h.data(), h.size());
    convolver.init (64, h.data(), h.size());
    // Overwriting the caller's buffer after init must not change the output.
    std::fill (h.begin(), h.end(), 0.5f);
    EXPECT_EQ (convolveInCalls (convolver, x, calls), convolveInCalls (reference, x, calls));
}

TEST (FFTConvolver, ReinitStartsFromSilence)
{
    const auto h = randomSignal (3000, 17);
    const auto x = randomSignal (9000, 18);
    const std::vector<size_t> calls { 777, 8223 };

    FFTConvolver used, fresh;
    used.init (64, h.data(), h.size());
    // 5000 samples go through before the second init, so any state kept across init would show in
    // the comparison.
    convolveInCalls (used, randomSignal (5000, 19), { 4321, 679 });
    used.init (64, h.data(), h.size());
    fresh.init (64, h.data(), h.size());
    EXPECT_EQ (convolveInCalls (used, x, calls), convolveInCalls (fresh, x, calls));
}

// A stray NaN from upstream spoils the output only while it is within reach of the response.
TEST (FFTConvolver, RecoversFromANaNInTheInput)
{
    const auto h = randomSignal (3000, 23);
    auto x = randomSignal (20000, 24);
    auto clean = x;
    x[1000] = std::numeric_limits<float>::quiet_NaN();
    // The clean reference has zero where the NaN was, so the two outputs can differ only from
    // sample 1000 on.
    clean[1000] = 0.0f;

    // Blocks of 512 cut by calls of 300: pieces long enough to be transformed.
    for (const auto* kernels : runnableKernels())
    for (size_t hint : { 0u, 512u })
    {
        SCOPED_TRACE (std::string (kernels->name) + ", blocks of " + std::to_string (hint));
        // Calls of 100 with no hint; calls of 300 against 512-sample blocks.
        const auto call = hint == 0 ? 100u : 300u;
        const std::vector<size_t> calls (x.size() / call, call);
        FFTConvolver spoilt, reference;
        spoilt.setCallSizeHint (hint);
        reference.setCallSizeHint (hint);
        spoilt.init (64, h.data(), h.size(), *kernels);
        reference.init (64, h.data(), h.size(), *kernels);
        const auto y = convolveInCalls (spoilt, x, calls);
        const auto expected = convolveInCalls (reference, clean, calls);

        EXPECT_TRUE (std::isnan (y[1000]));
        // From sample 1000 + 2 * 3000 = 7000, two response lengths after the NaN, the output must
        // match the clean run bit for bit.
        const auto recovered = (std::ptrdiff_t) (1000 + 2 * h.size());
        EXPECT_TRUE (std::equal (y.begin() + recovered, y.end(), expected.begin() + recovered));
    }
}

TEST (FFTConvolver, ProcessNeitherAllocatesNorFreesNorLocks)
{
    if (! realtime::available())
        GTEST_SKIP() << "sanitizer builds own malloc and the pthread calls";

    for (const auto* kernels : runnableKernels())
    for (size_t taps : { 1u, 100u, 1024u, 8192u })
    for (size_t hint : { 0u, 512u })
    {
        const auto h = randomSignal (taps, 20);
        const auto x = randomSignal (50000, 21);
        std::vector<float> y (x.size());
        const auto callLengths = hint == 0 ? randomCallLengths (x.size(), 22) : callLengthsAround (hint, x.size(), 22);
        FFTConvolver convolver;
        convolver.setCallSizeHint (hint);
        // Init runs before the probe exists, so only the process calls are counted.
        convolver.init (64, h.data(), h.size(), *kernels);

        realtime::Counts counts;
        {
            const realtime::ScopedProbe probe;
            size_t done = 0;

            for (auto n : callLengths)
            {
                convolver.process (x.data() + done, y.data() + done, n);
                done += n;
            }

            // Counts are read while the probe is still in scope, covering exactly the loop above.
            counts = probe.counts();
        }

        EXPECT_EQ (counts.allocations, 0) << taps << " taps, calls of " << hint << ", " << kernels->name;
        EXPECT_EQ (counts.frees, 0) << taps << " taps, calls of " << hint << ", " << kernels->name;
        EXPECT_EQ (counts.locks, 0) << taps << " taps, calls of " << hint << ", " << kernels->name;
    }
}

} // namespace
} // namespace fftconvolver
