/*
 * Checks each stage of impulse-response design against values worked out independently: the
 * fade-out, table interpolation, resampling between rates, the whole design for every length and
 * rate pair, the reported peak and normalization, and the rejection of curves that cannot be
 * designed. Most tests start from a shared tilt curve and an 8192-point FFT, and rebuild the
 * expected response from minimumPhaseOf plus the same single-precision position steps the
 * resampler takes. The last test drives a SpectrumMatcher to show that a failed design keeps the
 * previous peak and asks for a rebuild.
 */
#include "engine/ImpulseResponseDesign.h"

#include "engine/SpectralOps.h"
#include "engine/SpectrumMatcher.h"

#include "DesignTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

using namespace designtest;

namespace
{
// Non-finite values planted in curves to test rejection.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
// Every response length and IR rate combined with every host rate below.
constexpr int irLengths[] = { 1024, 2048, 4096, 8192 };
constexpr int irRates[] = { 44100, 48000, 88200, 96000 };
constexpr int hostRates[] = { 44100, 48000, 88200, 96000, 192000 };

// A gentle tilt: -6 dB at 30 Hz to +6 dB at 20 kHz.
std::vector<float> tiltCurve()
{
    // A straight line in log frequency, clamped to ±6 dB: flat at -6 up to 30 Hz, 0 dB near the
    // geometric midpoint of about 775 Hz, +6 from 20 kHz.
    return spectrumFromDecibels (48000, [] (double hz)
    {
        return std::clamp (-6.0 + 12.0 * std::log (std::max (hz, 30.0) / 30.0) / std::log (20000.0 / 30.0), -6.0, 6.0);
    });
}

juce::dsp::FFT& irFft()
{
    // Order 13 gives an 8192-point transform, one instance shared by all tests, created on first
    // use.
    static juce::dsp::FFT fft (13);
    return fft;
}

std::vector<float> minimumPhaseOf (const std::vector<float>& curve)
{
    // The reference response before resampling and fade, used to predict design output sample by
    // sample.
    return makeMinimumPhase (linearPhaseResponse (curve.data(), irFft()));
}

DesignedImpulseResponse design (const std::vector<float>& curve, int sampleRate, int irSampleRate, int irLength,
                                bool normalize = false)
{
    // normalize defaults to false so most tests see the response at unity level.
    ImpulseResponseSettings settings;
    settings.sampleRate = sampleRate;
    settings.irSampleRate = irSampleRate;
    settings.irLength = irLength;
    settings.normalizeOutput = normalize;
    return designImpulseResponse (curve.data(), settings, irFft());
}

// How many positions 0, step, step + step, ... (single-precision sums) lie below 8192.
int positionsBelowTableEnd (int sampleRate, int irSampleRate)
{
    // Accumulated in float exactly as the resampler advances, so the count matches where it runs
    // out; 48000 to 44100 (step about 1.088) gives 7527.
    const auto step = (float) sampleRate / (float) irSampleRate;
    int count = 0;

    for (auto position = 0.0f; position < 8192.0f; position += step)
        ++count;

    return count;
}
} // namespace

TEST (ImpulseResponseDesign, FadeStartsAtNinetyPercent)
{
    struct Row { int irLength; int fadeStart; int fadeLength; float lastFactor; };
    // fadeStart is 90% of the length rounded down (1024 × 0.9 = 921.6 gives 921); the last factor
    // is cos(102/103 × π/2), about 0.01525 for 1024.
    const Row rows[] = {
        { 1024, 921, 103, 0.01525f },
        { 2048, 1843, 205, 0.00766f },
        { 4096, 3686, 410, 0.00383f },
        { 8192, 7372, 820, 0.00192f },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (fadeOutStart (row.irLength), row.fadeStart);

        std::vector<float> ones ((size_t) row.irLength, 1.0f);
        applyFadeOut (ones);

        // Samples up to and including fadeStart stay exactly 1, since the cosine there is of 0.
        for (int k = 0; k <= row.fadeStart; ++k)
            ASSERT_EQ (ones[(size_t) k], 1.0f) << row.irLength << ": sample " << k;

        // A quarter cosine over the fade length that never reaches 0.
        for (int k = row.fadeStart; k < row.irLength; ++k)
            ASSERT_NEAR (ones[(size_t) k], std::cos ((k - row.fadeStart) * 3.141592653589793 / 2.0 / row.fadeLength), 1.0e-6)
                << row.irLength << ": sample " << k;

        EXPECT_NEAR (ones.back(), row.lastFactor, 5.0e-6f) << row.irLength;
        EXPECT_GT (ones.back(), 0.0f);
    }
}

TEST (ImpulseResponseDesign, InterpolatesLinearlyAndHoldsTheLastValue)
{
    std::vector<float> table ((size_t) frameSize);

    // Values -3 to 3 repeating every 7, so neighbouring entries differ and the interpolation
    // shows.
    for (int i = 0; i < frameSize; ++i)
        table[(size_t) i] = (float) (i % 7) - 3.0f;

    struct Row { float position; float expected; };
    // Position 2.25 gives 0.75 × (-1) + 0.25 × 0 = -0.75; positions at or past 8191 hold the last
    // entry instead of reading beyond it.
    const Row rows[] = {
        { 0.0f, table[0] }, { 5.0f, table[5] }, { 0.5f, 0.5f * (table[0] + table[1]) },
        { 2.25f, 0.75f * table[2] + 0.25f * table[3] }, { 8191.0f, table[8191] }, { 8191.5f, table[8191] },
    };

    for (const auto& row : rows)
        EXPECT_EQ (interpolateTable (table.data(), row.position), row.expected) << "position " << row.position;
}

TEST (ImpulseResponseDesign, ResamplingAtEqualRatesCopiesTheResponse)
{
    const auto response = randomValues ((size_t) frameSize, -1.0f, 1.0f, 41);

    for (const auto irLength : irLengths)
    {
        // Equal rates give a step of 1 and whole-number positions, so the first irLength samples
        // come through unchanged.
        const auto resampled = resampleResponse (response.data(), 48000, 48000, irLength);
        ASSERT_EQ (resampled.size(), (size_t) irLength);
        EXPECT_TRUE (std::equal (resampled.begin(), resampled.end(), response.begin())) << irLength;
    }
}

TEST (ImpulseResponseDesign, ResamplingFillsWhatTheResponseCannotCoverWithZeros)
{
    // Positions advance by the rate ratio; when the 8192 samples run out before
    // irLength values are made, the rest of the result is zero.
    struct Row { int sampleRate; int irSampleRate; int irLength; int resampledValues; };
    const Row rows[] = {
        { 48000, 44100, 8192, 7527 },
        { 48000, 44100, 4096, 4096 },
        { 96000, 44100, 8192, 3764 },
        { 96000, 44100, 4096, 3764 },
        { 96000, 44100, 2048, 2048 },
        { 192000, 44100, 2048, 1882 },
        { 192000, 44100, 1024, 1024 },
        { 44100, 96000, 8192, 8192 },   // step below 1: more positions than needed
        { 48000, -44100, 1024, 1 },     // rates no caller passes: defined, nothing read outside
        { 48000, 0, 1024, 1 },
        { 0, 0, 1024, 1 },
    };

    // Ones make every covered position interpolate to exactly 1 and every uncovered one stay 0, so
    // counting ones counts positions.
    const std::vector<float> ones ((size_t) frameSize, 1.0f);

    for (const auto& row : rows)
    {
        const auto resampled = resampleResponse (ones.data(), row.sampleRate, row.irSampleRate, row.irLength);
        ASSERT_EQ (resampled.size(), (size_t) row.irLength);
        EXPECT_EQ (std::count (resampled.begin(), resampled.end(), 1.0f), row.resampledValues)
            << row.sampleRate << " -> " << row.irSampleRate << ", " << row.irLength;
        EXPECT_EQ (std::count (resampled.begin(), resampled.end(), 0.0f), row.irLength - row.resampledValues);
    }
}

TEST (ImpulseResponseDesign, ResamplingUpwardsInterpolatesBetweenNeighbours)
{
    // A ramp whose value equals its index, so each resampled value shows where the resampler read.
    std::vector<float> ramp ((size_t) frameSize);

    for (int i = 0; i < frameSize; ++i)
        ramp[(size_t) i] = (float) i;

    // 44100 -> 96000: step 0.459375; a ramp resamples to the positions themselves.
    // The positions are running single-precision sums, so they drift a little
    // from k x step (about 0.3 samples by the end).
    const auto resampled = resampleResponse (ramp.data(), 44100, 96000, 8192);
    ASSERT_EQ (resampled.size(), 8192u);
    EXPECT_EQ (resampled[0], 0.0f);
    EXPECT_NEAR (resampled[1], 0.459375f, 1.0e-6f);
    EXPECT_NEAR (resampled[8191], 8191 * 0.459375f, 0.5f);

    for (size_t k = 1; k < resampled.size(); ++k)
        ASSERT_NEAR (resampled[k] - resampled[k - 1], 0.459375f, 1.0e-3f) << "sample " << k;
}

TEST (ImpulseResponseDesign, EveryLengthAndRatePairGivesAFadedResampledMinimumPhaseResponse)
{
    const auto curve = tiltCurve();

    for (const auto hostRate : hostRates)
    {
        // Independent of the rates, so one reference serves every pair within this host rate.
        const auto minimumPhase = minimumPhaseOf (curve);

        for (const auto irRate : irRates)
        {
            for (const auto irLength : irLengths)
            {
                const auto result = design (curve, hostRate, irRate, irLength);
                ASSERT_EQ (result.samples.size(), (size_t) irLength) << hostRate << " -> " << irRate;

                const auto fadeStart = fadeOutStart (irLength);
                const auto fadeLength = irLength - fadeStart;
                const auto step = (float) hostRate / (float) irRate;
                // Positions from here on fall past the 8192-sample table and are expected to be
                // zero.
                const auto covered = positionsBelowTableEnd (hostRate, irRate);
                auto position = 0.0f;

                for (int k = 0; k < irLength; ++k, position += step)
                {
                    const auto unfaded = k < covered ? interpolateTable (minimumPhase.data(), position) : 0.0f;
                    // Same quarter-cosine fade as in the fade test, applied after resampling.
                    const auto factor = k < fadeStart ? 1.0 : std::cos ((k - fadeStart) * 3.141592653589793 / 2.0 / fadeLength);
                    // Tolerance is absolute plus relative, covering rounding differences between
                    // the design and this rebuild.
                    ASSERT_NEAR (result.samples[(size_t) k], unfaded * factor, 1.0e-6 + 1.0e-6 * std::abs (unfaded))
                        << hostRate << " -> " << irRate << ", length " << irLength << ", sample " << k;

                    // No fade factor is applied up to fadeStart, so there the design must match
                    // the rebuild exactly.
                    if (k <= fadeStart)
                    {
                        ASSERT_EQ (result.samples[(size_t) k], unfaded) << "unfaded up to the fade start, sample " << k;
                    }
                }
            }
        }
    }
}

TEST (ImpulseResponseDesign, UnityOutputReportsTheLargestSampleValue)
{
    const auto result = design (tiltCurve(), 48000, 48000, 4096);
    ASSERT_FALSE (result.samples.empty());
    // The peak is the largest signed sample, not the largest magnitude.
    EXPECT_EQ (result.peak, *std::max_element (result.samples.begin(), result.samples.end()));
}

TEST (ImpulseResponseDesign, NormalizedOutputPeaksAtOne)
{
    for (const auto irLength : irLengths)
    {
        const auto result = design (tiltCurve(), 48000, 96000, irLength, true);
        ASSERT_FALSE (result.samples.empty());
        EXPECT_EQ (result.peak, 1.0f);

        const auto largest = *std::max_element (result.samples.begin(), result.samples.end());
        // Scaling may round the top sample to 0.99999994, the float just below 1, rather than
        // exactly 1.
        EXPECT_TRUE (largest == 1.0f || largest == 0.99999994f) << largest;
    }
}

TEST (ImpulseResponseDesign, PeakIsASignedMaximum)
{
    struct Row { std::vector<float> response; bool normalize; float irPeak; std::vector<float> expected; };
    // Normalizing divides by the largest signed value: {-3, 2, 0.5} scales by 1/2, leaving -1.5
    // beyond 1 in magnitude.
    const Row rows[] = {
        { { -3.0f, 2.0f, 0.5f }, false, 2.0f, { -3.0f, 2.0f, 0.5f } },
        { { -3.0f, 2.0f, 0.5f }, true, 1.0f, { -1.5f, 1.0f, 0.25f } },   // still beyond 1 in magnitude
        { { -3.0f, 0.0f, -0.5f }, false, 1.0f, { -3.0f, 0.0f, -0.5f } }, // largest value 0: reported as 1
        { { -3.0f, 0.0f, -0.5f }, true, 1.0f, { -3.0f, 0.0f, -0.5f } },  // and not scaled
        { { 0.5f, 0.25f }, true, 1.0f, { 1.0f, 0.5f } },
    };

    for (const auto& row : rows)
    {
        auto response = row.response;
        EXPECT_EQ (applyOutputLevel (response, row.normalize), row.irPeak);
        EXPECT_EQ (response, row.expected);
    }
}

TEST (ImpulseResponseDesign, ANonFiniteBinAmongOneTo4095FailsTheDesign)
{
    struct Row { int bin; float value; bool designs; };
    const Row rows[] = {
        { 1, notANumber, false }, { 1, infinity, false }, { 2000, -infinity, false }, { 4095, notANumber, false },
        { 0, notANumber, true },      // bin 0 and bin 4096 are not read: the design forces them to 0
        { 4096, infinity, true },
        { 5000, notANumber, true },   // nor is the curve's own upper half
    };

    for (const auto& row : rows)
    {
        auto curve = tiltCurve();
        // Only this bin changes, not its mirror, so the rows show which bins the check reads.
        curve[(size_t) row.bin] = row.value;
        EXPECT_EQ (isDesignableCurve (curve.data()), row.designs) << "bin " << row.bin;
        // A failed design shows as an empty sample vector.
        EXPECT_EQ (design (curve, 48000, 48000, 2048).samples.empty(), ! row.designs) << "bin " << row.bin;
    }
}

TEST (ImpulseResponseDesign, TurningANonFiniteCurveAwayEarlyChangesNoOutcome)
{
    // Without the early check the transforms would run and end with a NaN first
    // sample. Shown here for single bad bins across the range and for the curve
    // of an instance that has recorded nothing.
    const float badValues[] = { notANumber, infinity, -infinity };

    for (const auto value : badValues)
    {
        // Bins 1, 410, 819, ... up to 4091, spread across the range the check reads.
        for (int bin = 1; bin < nyquistBin; bin += 409)
        {
            auto curve = tiltCurve();
            curve[(size_t) bin] = value;
            EXPECT_TRUE (std::isnan (minimumPhaseOf (curve)[0])) << "bin " << bin << " = " << value;
        }
    }

    // Bin 0 finite, every other bin infinite or NaN.
    auto idle = mirroredSpectrum ([] (int bin) { return bin == 0 ? 1.0f : (bin % 3 == 0 ? infinity : notANumber); });
    EXPECT_TRUE (std::isnan (minimumPhaseOf (idle)[0]));
}

TEST (ImpulseResponseDesign, AFiniteCurveThatOverflowsFailsToo)
{
    // A gain near the float limit squares to infinity in the magnitudes: the
    // log-magnitude there is infinite, the whole minimum-phase response NaN, and
    // the design fails on its first sample instead of returning garbage.
    auto curve = tiltCurve();
    // The bin and its mirror both stay finite, so only the overflow inside the transforms can
    // reject the curve.
    curve[1000] = curve[8192 - 1000] = 3.0e38f;
    ASSERT_TRUE (isDesignableCurve (curve.data()));
    EXPECT_TRUE (design (curve, 48000, 48000, 2048).samples.empty());
}

TEST (ImpulseResponseDesign, TheEngineKeepsItsPeakAndRetriesAfterAFailedDesign)
{
    SpectrumMatcher engine;
    // The mutex is held across both calls to buildImpulseResponse below.
    const std::lock_guard<std::mutex> lock (engine.mutex);

    // A flat unity curve gives a designable response with a known good peak.
    engine.correctionCurve.fill (1.0f);
    engine.normalizeOutput.store (false);
    auto good = engine.buildImpulseResponse();
    ASSERT_EQ (good.size(), (size_t) engine.irLength.load());
    const auto peak = engine.irPeak.load();
    EXPECT_EQ (peak, *std::max_element (good.begin(), good.end()));

    // Cleared first so the failed build below is seen setting it again.
    engine.rebuildNeeded.store (false);
    engine.correctionCurve[123] = notANumber;
    EXPECT_TRUE (engine.buildImpulseResponse().empty());
    EXPECT_TRUE (engine.rebuildNeeded.load());
    // The failed build leaves the peak of the last good response in place.
    EXPECT_EQ (engine.irPeak.load(), peak);
}
