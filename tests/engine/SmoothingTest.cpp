#include "engine/SpectrumSmoothing.h"

#include "DesignTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

using namespace designtest;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

std::vector<float> smoothed (float amount, const std::vector<float>& in, float bin4096 = 0.0f)
{
    std::vector<float> out ((size_t) frameSize, 0.0f);
    out[(size_t) nyquistBin] = bin4096;
    smoothSpectrum (amount, in.data(), out.data());
    return out;
}

std::vector<float> smoothedStepByStep (float amount, const std::vector<float>& in)
{
    std::vector<float> out ((size_t) frameSize, 0.0f);
    smoothSpectrumStepByStep (amount, in.data(), out.data());
    return out;
}

// Inputs of every kind the engine meets: averaged magnitudes, ratios with zeros
// and spikes, the non-finite ratios of an instance that has recorded nothing.
std::vector<std::vector<float>> testInputs()
{
    auto positive = randomValues ((size_t) frameSize, 0.0f, 4.0f, 1);
    auto mixed = randomValues ((size_t) frameSize, -1000.0f, 1000.0f, 2);

    auto withHoles = randomValues ((size_t) frameSize, 0.001f, 2.0f, 3);
    for (size_t k = 0; k < withHoles.size(); k += 97)
        withHoles[k] = 0.0f;
    withHoles[1000] = infinity;
    withHoles[3000] = notANumber;

    // gT = gain / 0 times a zero sum (NaN), or times a sum that holds something (infinity).
    auto idle = std::vector<float> ((size_t) frameSize, notANumber);
    auto idleWithLeftovers = mirroredSpectrum ([] (int bin) { return bin % 50 == 0 ? infinity : notANumber; });
    auto nanWithNumbers = mirroredSpectrum ([] (int bin) { return bin % 300 < 20 ? 1.0f : notANumber; });
    auto allInfinite = std::vector<float> ((size_t) frameSize, infinity);

    auto tiny = randomValues ((size_t) frameSize, 0.0f, 1.0e-37f, 4);   // subnormal sums and products

    return { mirroredSpectrum ([&] (int bin) { return positive[(size_t) bin]; }),
             mixed, withHoles, idle, idleWithLeftovers, nanWithNumbers, allInfinite, tiny };
}
} // namespace

TEST (Smoothing, MatchesTheStepByStepVersionBitForBit)
{
    const float amounts[] = { 0.0f, 0.0001f, 0.1f, 0.2499f, 0.25f, 0.2501f, 0.33f, 0.5f, 0.7777f,
                              0.9999f, 1.0f, -0.5f, 1.5f, 2.0f, 30.0f, notANumber, infinity };
    const auto inputs = testInputs();

    auto expectSame = [] (float amount, const std::vector<float>& input, size_t inputIndex)
    {
        const auto expected = smoothedStepByStep (amount, input);
        const auto actual = smoothed (amount, input);
        const auto at = firstDifference (actual.data(), expected.data(), frameSize);
        EXPECT_EQ (at, -1) << "amount " << amount << ", input " << inputIndex << ": bin " << at << " is "
                           << (at >= 0 ? actual[(size_t) at] : 0.0f) << ", expected "
                           << (at >= 0 ? expected[(size_t) at] : 0.0f);
    };

    for (const auto amount : amounts)
        for (size_t n = 0; n < inputs.size(); ++n)
            expectSame (amount, inputs[n], n);

    // "Smooth" moves in steps of 0.0001, and the kept kernels must never mix up
    // neighbouring steps. A stride through the steps keeps the test short.
    for (int step = 0; step <= 10000; step += 137)
        expectSame ((float) (step * 0.0001), inputs.front(), 0);
}

TEST (Smoothing, AlternatingAmountsKeepTheirOwnKernels)
{
    const auto input = testInputs().front();
    const float amounts[] = { 0.3f, 0.6f, 0.9f, 0.12f, 0.45f, 0.78f, 1.0f };
    std::vector<std::vector<float>> expected;

    for (const auto amount : amounts)
        expected.push_back (smoothedStepByStep (amount, input));

    for (int round = 0; round < 3; ++round)
        for (size_t a = 0; a < std::size (amounts); ++a)
            EXPECT_EQ (firstDifference (smoothed (amounts[a], input).data(), expected[a].data(), frameSize), -1);
}

TEST (Smoothing, TwoThreadsWithDifferentAmountsGetTheirOwnResults)
{
    // The worker smooths the correction curve while the message thread smooths the live spectrum.
    const auto input = testInputs().front();
    const float amounts[] = { 0.2f, 0.55f, 0.8f, 1.0f, 0.35f };
    std::vector<std::vector<float>> expected;

    for (const auto amount : amounts)
        expected.push_back (smoothedStepByStep (amount, input));

    auto run = [&] (size_t offset, int& failures)
    {
        for (int round = 0; round < 20; ++round)
        {
            const auto a = (offset + (size_t) round) % std::size (amounts);

            if (firstDifference (smoothed (amounts[a], input).data(), expected[a].data(), frameSize) != -1)
                ++failures;
        }
    };

    int failuresA = 0, failuresB = 0;
    std::thread other ([&] { run (2, failuresB); });
    run (0, failuresA);
    other.join();

    EXPECT_EQ (failuresA, 0);
    EXPECT_EQ (failuresB, 0);
}

TEST (Smoothing, BinsWithANarrowKernelAreCopied)
{
    // A bin is averaged only when its half-width (amount x 4) x log2 (bin + 1)
    // exceeds 1: never bin 0, bin 1 only above an amount of 0.25, nothing at 0.
    // Neighbours differ from each other, so any averaging shows.
    const auto input = mirroredSpectrum ([] (int bin) { return bin % 2 == 0 ? 3.0f : 1.0f; });

    struct Row { float amount; int bin; bool copied; };
    const Row rows[] = {
        { 0.5f, 0, true }, { 1.0f, 0, true }, { 10.0f, 0, true },
        { 0.1f, 1, true }, { 0.25f, 1, true }, { 0.26f, 1, false }, { 0.3f, 1, false }, { 1.0f, 1, false },
        { 0.0f, 1, true }, { 0.0f, 1000, true }, { 0.0f, 4095, true },
        { 0.05f, 100, false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (smoothed (row.amount, input)[(size_t) row.bin] == input[(size_t) row.bin], row.copied)
            << "amount " << row.amount << ", bin " << row.bin;
}

TEST (Smoothing, LeftNeighboursBelowBinZeroWeighBinZeroAgain)
{
    // Bin 1 at amount 1 has the width 4: side taps at pi/4, pi/2 and 3pi/4 with
    // the weights 0.854, 0.5 and 0.146 (sum 1.5, norm 4). All three left taps
    // fall on bin 0 (bins 0, -1 and -2, clamped), so a spike of 1 at bin 0 alone
    // gives bin 1 the value 1.5 / 4. Without the clamp it would be 0.854 / 4.
    auto input = std::vector<float> ((size_t) frameSize, 0.0f);
    input[0] = 1.0f;

    EXPECT_NEAR (smoothed (1.0f, input)[1], 0.375f, 1.0e-6f);
}

TEST (Smoothing, RightNeighboursRunIntoTheMirroredHalf)
{
    // The top bins read past bin 4095 into bins 4097 and up, which mirror the
    // bins below 4096: a spike at bin 4090 reaches bin 4095 from both sides.
    auto input = mirroredSpectrum ([] (int bin) { return bin == 4090 ? 1.0f : 0.0f; });
    auto unmirrored = input;
    std::fill (unmirrored.begin() + nyquistBin + 1, unmirrored.end(), 0.0f);

    EXPECT_GT (smoothed (1.0f, input)[4095], smoothed (1.0f, unmirrored)[4095]);
}

TEST (Smoothing, ReadsNoFurtherThanNinetyNineBinsPastBin4095)
{
    struct Row { float amount; int firstUnreadIndex; };
    const Row rows[] = {
        { 1.0f, 4143 },    // at most 47 side taps for amounts up to 1
        { 100.0f, 4195 },  // the 99-tap limit
    };

    for (const auto& row : rows)
    {
        auto input = randomValues ((size_t) frameSize, 0.5f, 1.0f, 11);
        std::fill (input.begin() + row.firstUnreadIndex, input.end(), notANumber);

        const auto out = smoothed (row.amount, input);
        EXPECT_TRUE (std::all_of (out.begin(), out.begin() + nyquistBin, [] (float v) { return std::isfinite (v); }))
            << "amount " << row.amount;

        // ... and the index just below is read.
        input[(size_t) (row.firstUnreadIndex - 1)] = notANumber;
        EXPECT_TRUE (std::isnan (smoothed (row.amount, input)[4095])) << "amount " << row.amount;
    }
}

TEST (Smoothing, LeavesBin4096AndMirrorsTheRest)
{
    const auto input = randomValues ((size_t) frameSize, 0.0f, 1.0f, 5);

    for (const auto amount : { 0.0f, 0.4f, 1.0f })
    {
        const auto out = smoothed (amount, input, 1234.5f);
        EXPECT_EQ (out[(size_t) nyquistBin], 1234.5f);

        for (int k = 1; k < nyquistBin; ++k)
            ASSERT_EQ (bitsOf (out[(size_t) (frameSize - k)]), bitsOf (out[(size_t) k])) << "bin " << k;
    }
}

TEST (Smoothing, AConstantSpectrumStaysConstant)
{
    const auto input = std::vector<float> ((size_t) frameSize, 0.7f);

    for (const auto amount : { 0.3f, 0.6f, 1.0f })
    {
        const auto out = smoothed (amount, input);

        for (int k = 0; k < nyquistBin; ++k)
            ASSERT_NEAR (out[(size_t) k], 0.7f, 0.7f * 4.0e-6f) << "amount " << amount << ", bin " << k;
    }
}

TEST (Smoothing, TheKernelWidensWithFrequency)
{
    // The half-width grows with log2 of the bin: a spike spreads over more bins higher up.
    auto spreadOfSpikeAt = [] (int centre)
    {
        const auto input = mirroredSpectrum ([centre] (int bin) { return bin == centre ? 1.0f : 0.0f; });
        const auto out = smoothed (1.0f, input);
        int reached = 0;

        for (int k = centre + 1; k < nyquistBin && out[(size_t) k] > 0.0f; ++k)
            ++reached;

        return reached;
    };

    EXPECT_LT (spreadOfSpikeAt (20), spreadOfSpikeAt (200));
    EXPECT_LT (spreadOfSpikeAt (200), spreadOfSpikeAt (2000));
    EXPECT_LE (spreadOfSpikeAt (2000), 47);
}
