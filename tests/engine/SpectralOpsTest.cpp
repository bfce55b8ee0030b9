#include "engine/SpectralOps.h"

#include "DesignTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace designtest;

namespace
{
ComplexVector randomComplex (size_t length, uint32_t seed)
{
    const auto values = randomValues (2 * length, -1.0f, 1.0f, seed);
    ComplexVector x (length);

    for (size_t i = 0; i < length; ++i)
        x[i] = { values[2 * i], values[2 * i + 1] };

    return x;
}

// A signal with only its first few samples set, the rest zero.
std::vector<float> shortSignal (std::initializer_list<float> head, size_t length = (size_t) frameSize)
{
    std::vector<float> signal (length, 0.0f);
    std::copy (head.begin(), head.end(), signal.begin());
    return signal;
}
} // namespace

TEST (SpectralOps, ForwardFftAcceptsPowersOfTwoFrom64To65536)
{
    struct Row { size_t length; bool transformed; };
    const Row rows[] = {
        { 0, false }, { 32, false }, { 63, false }, { 64, true }, { 100, false }, { 8192, true },
        { 65536, true }, { 131072, false },
    };

    for (const auto& row : rows)
    {
        const auto result = forwardFft (ComplexVector (row.length));
        EXPECT_EQ (result.size(), row.transformed ? row.length : 0u) << "length " << row.length;
        EXPECT_EQ (scaledForwardFft (ComplexVector (row.length)).size(), result.size()) << "length " << row.length;
    }
}

TEST (SpectralOps, ForwardFftIsTheUnscaledForwardTransform)
{
    for (const size_t length : { 64u, 1024u, 8192u })
    {
        const auto x = randomComplex (length, (uint32_t) length);
        std::vector<std::complex<double>> reference (x.begin(), x.end());
        reference = referenceFft (std::move (reference), false);
        const auto result = forwardFft (x);

        for (size_t k = 0; k < length; ++k)
            ASSERT_LT (std::abs (std::complex<double> (result[k]) - reference[k]), 1.0e-4 * std::sqrt ((double) length))
                << "length " << length << ", bin " << k;
    }
}

TEST (SpectralOps, KeptTransformObjectsGiveTheBitsOfFreshOnes)
{
    for (int order = 6; order <= 16; ++order)
    {
        const auto length = (size_t) 1 << order;
        const auto x = randomComplex (length, (uint32_t) order);

        const juce::dsp::FFT fresh (order);
        ComplexVector expected (length);
        fresh.perform (x.data(), expected.data(), false);

        for (const auto* given : { (const juce::dsp::FFT*) nullptr, (const juce::dsp::FFT*) nullptr, &fresh })
        {
            const auto result = forwardFft (x, given);
            ASSERT_EQ (result.size(), length);

            for (size_t k = 0; k < length; ++k)
            {
                ASSERT_EQ (bitsOf (result[k].real()), bitsOf (expected[k].real())) << "order " << order << ", bin " << k;
                ASSERT_EQ (bitsOf (result[k].imag()), bitsOf (expected[k].imag())) << "order " << order << ", bin " << k;
            }
        }
    }
}

TEST (SpectralOps, AGivenTransformObjectMustFitTheLength)
{
    const juce::dsp::FFT order10 (10);
    EXPECT_EQ (forwardFft (ComplexVector (1024), &order10).size(), 1024u);
    EXPECT_TRUE (forwardFft (ComplexVector (2048), &order10).empty());
    EXPECT_TRUE (makeMinimumPhase (std::vector<float> (2048, 1.0f), &order10).empty());
}

TEST (SpectralOps, ScaledForwardFftDividesEveryPartByTheLength)
{
    const auto x = randomComplex (8192, 3);
    const auto unscaled = forwardFft (x);
    const auto scaled = scaledForwardFft (x);

    for (size_t k = 0; k < x.size(); ++k)
    {
        ASSERT_EQ (bitsOf (scaled[k].real()), bitsOf (unscaled[k].real() * 0.0001220703125f)) << "bin " << k;
        ASSERT_EQ (bitsOf (scaled[k].imag()), bitsOf (unscaled[k].imag() * 0.0001220703125f)) << "bin " << k;
    }
}

TEST (SpectralOps, ElementwiseOperations)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    const auto complexValues = toComplexVector (std::vector<float> { 1.5f, -2.0f, 0.0f });
    ASSERT_EQ (complexValues.size(), 3u);
    EXPECT_EQ (complexValues[1], std::complex<float> (-2.0f, 0.0f));

    const float raw[] = { 4.0f, 5.0f };
    EXPECT_EQ (toComplexVector (raw, 2)[1], std::complex<float> (5.0f, 0.0f));

    const auto lengths = magnitudes ({ { 3.0f, 4.0f }, { 0.0f, -2.0f }, { 0.0f, 0.0f } });
    EXPECT_EQ (lengths, (std::vector<float> { 5.0f, 2.0f, 0.0f }));

    const auto logs = naturalLog ({ 1.0f, std::exp (2.0f), 0.0f, -1.0f });
    EXPECT_EQ (logs[0], 0.0f);
    EXPECT_NEAR (logs[1], 2.0f, 1.0e-6f);
    EXPECT_EQ (logs[2], -std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::isnan (logs[3]));

    // Only the sign bit changes, also for zeros and NaN.
    const auto negated = negatedImaginaryParts ({ { 9.0f, 2.5f }, { 9.0f, 0.0f }, { 9.0f, nan } });
    EXPECT_EQ (negated[0], -2.5f);
    EXPECT_EQ (bitsOf (negated[1]), bitsOf (-0.0f));
    EXPECT_EQ (bitsOf (negated[2]), bitsOf (nan) ^ 0x80000000u);
}

TEST (SpectralOps, FoldedCepstrumOfAMinimumPhaseSystemGivesItsPhase)
{
    // h = 1 - 0.5 z^-1 has its zero inside the unit circle: it is minimum-phase,
    // so the folded cepstrum of log |H| is log H itself: log |H| + i arg H.
    const auto h = shortSignal ({ 1.0f, -0.5f });
    const auto spectrum = referenceFft (h);
    std::vector<float> logMagnitudes (h.size());

    for (size_t k = 0; k < h.size(); ++k)
        logMagnitudes[k] = (float) std::log (std::abs (spectrum[k]));

    const auto folded = foldCepstrum (logMagnitudes);
    ASSERT_EQ (folded.size(), h.size());

    for (size_t k = 1; k < h.size() / 2; ++k)
    {
        ASSERT_NEAR (folded[k].real(), logMagnitudes[k], 1.0e-5) << "bin " << k;
        ASSERT_NEAR (folded[k].imag(), std::arg (spectrum[k]), 1.0e-5) << "bin " << k;
    }
}

TEST (SpectralOps, MakeMinimumPhaseMovesZerosInsideTheUnitCircle)
{
    // Each input has the magnitude response of its expected minimum-phase twin.
    // Bin N/2 keeps the input's value, so every input here has the positive value
    // there that its twin has.
    struct Row { std::vector<float> input; std::vector<float> expectedHead; };
    const Row rows[] = {
        { shortSignal ({ 1.0f, -0.5f }), { 1.0f, -0.5f, 0.0f } },                  // already minimum-phase
        { shortSignal ({ 0.5f, -1.0f }), { 1.0f, -0.5f, 0.0f } },                  // zero at 2 -> at 0.5
        { shortSignal ({ 0.0f, 0.0f, 1.0f, -0.5f }), { 1.0f, -0.5f, 0.0f } },      // delayed: the delay goes
        { shortSignal ({ 0.25f, -1.0f, 1.0f }), { 1.0f, -1.0f, 0.25f, 0.0f } },     // double zero at 2 -> at 0.5
    };

    for (const auto& row : rows)
    {
        const auto result = makeMinimumPhase (row.input);
        ASSERT_EQ (result.size(), row.input.size());

        for (size_t n = 0; n < result.size(); ++n)
        {
            const auto expected = n < row.expectedHead.size() ? row.expectedHead[n] : 0.0f;
            ASSERT_NEAR (result[n], expected, 1.0e-5f) << "sample " << n;
        }
    }
}

TEST (SpectralOps, MakeMinimumPhaseKeepsBinHalfNAsItWas)
{
    // -0.5 + z^-1 has the magnitude of 1 - 0.5 z^-1 but -1.5 at bin N/2, not +1.5.
    // That bin is not converted (in the design it holds only rounding), so the
    // result is the minimum-phase twin plus -3 / N times (-1)^n.
    const auto result = makeMinimumPhase (shortSignal ({ -0.5f, 1.0f }));
    const auto offset = -3.0 / frameSize;

    for (size_t n = 0; n < result.size(); ++n)
    {
        const auto twin = n == 0 ? 1.0 : (n == 1 ? -0.5 : 0.0);
        ASSERT_NEAR (result[n], twin + (n % 2 == 0 ? offset : -offset), 1.0e-5) << "sample " << n;
    }
}

TEST (SpectralOps, ZeroGainAtZeroAndHalfTheRateTakesTheNeighboursLogMagnitude)
{
    // 1 - z^-2 is exactly zero at bins 0 and N/2. Those two log-magnitudes are
    // -infinity; the phase is taken with bins 1 and N/2 - 1 in their place, so
    // the result stays finite.
    const auto signal = shortSignal ({ 1.0f, 0.0f, -1.0f });
    const auto spectrum = forwardFft (toComplexVector (signal));
    ASSERT_EQ (spectrum[0], std::complex<float> (0.0f, 0.0f));
    ASSERT_EQ (spectrum[frameSize / 2], std::complex<float> (0.0f, 0.0f));
    const auto result = makeMinimumPhase (signal);

    for (size_t n = 0; n < result.size(); ++n)
        ASSERT_TRUE (std::isfinite (result[n])) << "sample " << n;

    EXPECT_NEAR (result[0], 1.0f, 1.0e-3f);
}

TEST (SpectralOps, ZeroGainAtAnyOtherBinMakesEverythingNaN)
{
    // 1 + z^-2 is exactly zero at bin N/4: that -infinity is not replaced.
    const auto signal = shortSignal ({ 1.0f, 0.0f, 1.0f });
    ASSERT_EQ (forwardFft (toComplexVector (signal))[frameSize / 4], std::complex<float> (0.0f, 0.0f));
    const auto result = makeMinimumPhase (signal);

    for (size_t n = 0; n < result.size(); ++n)
        ASSERT_TRUE (std::isnan (result[n])) << "sample " << n;
}

TEST (SpectralOps, MakeMinimumPhaseOfAnUnsupportedLengthIsEmpty)
{
    EXPECT_TRUE (makeMinimumPhase (std::vector<float> (100, 1.0f)).empty());
    EXPECT_TRUE (foldCepstrum (std::vector<float> (100, 1.0f)).empty());
}
