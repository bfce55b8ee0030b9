#include "engine/CorrectionCurve.h"

#include "DesignTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace designtest;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// At 48 kHz a bin is 5.859375 Hz wide, so these band edges fall exactly on bins:
// half "Lows" on bin 32, "Lows" on 64, "Highs" on 512, twice "Highs" on 1024.
constexpr int rate = 48000;
constexpr float binHz = 5.859375f;
constexpr float lows = 64 * binHz;    // 375 Hz
constexpr float highs = 512 * binHz;  // 3000 Hz

// Two recorded sums and the settings, as the engine would hand them over.
struct Recording
{
    std::vector<float> target = std::vector<float> ((size_t) frameSize, 0.0f);
    std::vector<float> source = std::vector<float> ((size_t) frameSize, 0.0f);
    CorrectionCurveInputs inputs;

    Recording()
    {
        inputs.targetSum = target.data();
        inputs.sourceSum = source.data();
        inputs.sampleRate = rate;
        inputs.lowsHz = lows;
        inputs.highsHz = highs;
        inputs.smoothAmount = 0.0f;
        inputs.amount = 1.0f;
    }

    // Average target and source magnitudes of `frames` identical frames.
    void record (float targetLevel, float sourceLevel, int frames)
    {
        std::fill (target.begin(), target.end(), targetLevel * (float) frames);
        std::fill (source.begin(), source.end(), sourceLevel * (float) frames);
        inputs.targetBlockCount = frames;
        inputs.sourceBlockCount = frames;
    }

    std::vector<float> curve() const
    {
        std::vector<float> result ((size_t) frameSize, -1.0f);
        computeCorrectionCurve (inputs, result.data());
        return result;
    }
};

double decibels (double gain) { return 20.0 * std::log10 (gain); }

// Where f lies between a and b on a logarithmic frequency axis, 0 to 1.
double logPosition (double f, double a, double b) { return std::log (f / a) / std::log (b / a); }
} // namespace

TEST (CorrectionCurve, MatchesTheStepByStepVersionBitForBit)
{
    // Every host rate, smoothing and band setting, with nothing recorded, a
    // target alone and both sides; the rates alternate so that kept tables are
    // replaced and found again.
    const auto target = randomValues ((size_t) frameSize, 0.0f, 40.0f, 61);
    auto source = randomValues ((size_t) frameSize, 0.0f, 40.0f, 62);
    source[3000] = 0.0f;
    const std::vector<float> cleared ((size_t) frameSize, 0.0f);

    struct Band { float lowsHz; float highsHz; };
    const Band bands[] = { { 0.0f, 24000.0f }, { 120.5f, 2500.0f }, { 500.0f, 2000.0f }, { 37.0f, 9000.0f } };
    const int recordedFrames[][2] = { { 0, 0 }, { -1, 0 }, { 7, 0 }, { 7, 9 } };   // -1: cleared, count 0

    for (const auto smooth : { 0.0f, 0.37f, 1.0f })
    for (const auto& band : bands)
    for (const auto& frames : recordedFrames)
    for (const auto sampleRate : { 44100, 96000, 48000, 88200, 44100 })
    {
        CorrectionCurveInputs inputs;
        inputs.targetSum = frames[0] < 0 ? cleared.data() : target.data();
        inputs.sourceSum = source.data();
        inputs.targetBlockCount = std::max (frames[0], 0);
        inputs.sourceBlockCount = frames[1];
        inputs.targetGain = 1.3f;
        inputs.sourceGain = 0.7f;
        inputs.smoothAmount = smooth;
        inputs.lowsHz = band.lowsHz;
        inputs.highsHz = band.highsHz;
        inputs.amount = 0.8f;
        inputs.sampleRate = sampleRate;

        std::vector<float> expected ((size_t) frameSize), actual ((size_t) frameSize);
        correctionCurveStepByStep (inputs, expected.data());
        computeCorrectionCurve (inputs, actual.data());
        const auto at = firstDifference (actual.data(), expected.data(), frameSize);
        ASSERT_EQ (at, -1) << "smooth " << smooth << ", band " << band.lowsHz << " to " << band.highsHz << ", frames "
                           << frames[0] << "/" << frames[1] << ", " << sampleRate << " Hz: bin " << at;
    }
}

TEST (CorrectionCurve, BandEdgesTakeExactlyTheirValues)
{
    // A ratio of 2 (target twice the source) in every bin; no smoothing, full depth.
    Recording recording;
    recording.record (2.0f, 1.0f, 1);
    const auto curve = recording.curve();

    struct Row { int bin; const char* where; float expected; };
    const Row rows[] = {
        { 0, "0 Hz", 1.0f },
        { 31, "below half Lows", 1.0f },
        { 32, "exactly at half Lows", 1.0f },
        { 64, "exactly at Lows", 2.0f },
        { 300, "inside the band", 2.0f },
        { 512, "exactly at Highs", 2.0f },
        { 1024, "exactly at twice Highs", 1.0f },
        { 1025, "above twice Highs", 1.0f },
        { 4095, "top bin", 1.0f },
        { 4096, "half the rate", 1.0f },
    };

    for (const auto& row : rows)
        EXPECT_EQ (curve[(size_t) row.bin], row.expected) << "bin " << row.bin << ", " << row.where;

    // Just inside each fade zone the value lies strictly between 0 dB and the ratio.
    for (const auto bin : { 33, 63, 513, 1023 })
    {
        EXPECT_GT (curve[(size_t) bin], 1.0f) << "bin " << bin;
        EXPECT_LT (curve[(size_t) bin], 2.0f) << "bin " << bin;
    }
}

TEST (CorrectionCurve, FadesMoveLinearlyInDecibelsAlongTheLogAxis)
{
    // From 0 dB at half "Lows" to the full ratio at "Lows", and from the full
    // ratio at "Highs" to 0 dB at twice "Highs", each linear in dB over log frequency.
    Recording recording;
    recording.record (4.0f, 1.0f, 3);
    const auto curve = recording.curve();
    const auto full = decibels (4.0);

    for (int bin = 33; bin < 64; ++bin)
        EXPECT_NEAR (decibels (curve[(size_t) bin]), full * logPosition (bin * binHz, lows / 2, lows), 1.0e-3)
            << "bin " << bin;

    for (int bin = 513; bin < 1024; ++bin)
        EXPECT_NEAR (decibels (curve[(size_t) bin]), full * (1.0 - logPosition (bin * binHz, highs, 2 * highs)), 1.0e-3)
            << "bin " << bin;
}

TEST (CorrectionCurve, NothingRecordedGivesNonFiniteBinsInsideTheBandOnly)
{
    struct Row { float lowsHz; float highsHz; int sampleRate; float amount; };
    const Row rows[] = {
        { lows, highs, rate, 1.0f },
        { 0.0f, 24000.0f, 48000, 1.0f },   // the start state: every bin but 0 inside the band
        { 500.0f, 2000.0f, 44100, 0.3f },
        { 100.0f, 24000.0f, 96000, 0.0f },
    };

    for (const auto& row : rows)
    {
        Recording recording;   // both counts 0, both sums 0
        recording.inputs.lowsHz = row.lowsHz;
        recording.inputs.highsHz = row.highsHz;
        recording.inputs.sampleRate = row.sampleRate;
        recording.inputs.amount = row.amount;
        recording.inputs.smoothAmount = 0.5f;
        const auto curve = recording.curve();
        const auto rowBinHz = (float) row.sampleRate / (float) frameSize;
        const auto outsideValue = row.amount * 1.0f + (1.0f - row.amount);

        for (int bin = 0; bin < nyquistBin; ++bin)
        {
            const auto f = (float) bin * rowBinHz;
            const auto outside = f <= row.lowsHz * 0.5f || f >= 2.0f * row.highsHz;

            if (outside)
                ASSERT_EQ (curve[(size_t) bin], outsideValue) << "bin " << bin;
            else
                ASSERT_FALSE (std::isfinite (curve[(size_t) bin])) << "bin " << bin;
        }

        EXPECT_EQ (curve[(size_t) nyquistBin], 1.0f);
    }
}

TEST (CorrectionCurve, NothingRecordedAsTargetIsNonFiniteEvenWithASource)
{
    Recording recording;
    recording.record (1.0f, 1.0f, 5);
    recording.inputs.targetBlockCount = 0;   // e.g. a source loaded from a file, the target cleared
    const auto curve = recording.curve();

    EXPECT_FALSE (std::isfinite (curve[300]));
    EXPECT_EQ (curve[0], 1.0f);
}

TEST (CorrectionCurve, TargetAloneGivesTheScaledTargetNotARatio)
{
    // No source frame: the curve is gT x T, an absolute magnitude. The source sum
    // is not read at all, whatever it holds.
    Recording recording;
    recording.record (3.0f, 0.0f, 4);
    recording.inputs.sourceBlockCount = 0;
    std::fill (recording.source.begin(), recording.source.end(), notANumber);
    recording.inputs.targetGain = 0.5f;
    const auto curve = recording.curve();

    EXPECT_EQ (curve[300], 1.5f);     // 0.5 / 4 x 12
    EXPECT_EQ (curve[1024], 1.0f);    // outside the band
    EXPECT_GT (curve[40], 1.0f);      // inside the low fade zone
}

TEST (CorrectionCurve, LevelTrimsScaleTargetAndSource)
{
    struct Row { float targetGain; float sourceGain; int targetFrames; int sourceFrames; float expected; };
    const Row rows[] = {
        { 1.0f, 1.0f, 1, 1, 2.0f },
        { 2.0f, 1.0f, 1, 1, 4.0f },
        { 1.0f, 4.0f, 1, 1, 0.5f },
        { 1.0f, 1.0f, 2, 1, 1.0f },   // twice the target frames: half the average
        { 1.0f, 1.0f, 1, 4, 8.0f },
    };

    for (const auto& row : rows)
    {
        Recording recording;
        recording.record (2.0f, 1.0f, 1);   // sums of 2 and 1
        recording.inputs.targetGain = row.targetGain;
        recording.inputs.sourceGain = row.sourceGain;
        recording.inputs.targetBlockCount = row.targetFrames;
        recording.inputs.sourceBlockCount = row.sourceFrames;
        EXPECT_EQ (recording.curve()[300], row.expected) << row.targetGain << " " << row.sourceGain << " "
                                                          << row.targetFrames << " " << row.sourceFrames;
    }
}

TEST (CorrectionCurve, AmountBlendsTowardsZeroDecibels)
{
    // One bin inside the band (ratio 2), one outside (1.0 after the fades) and one
    // with an infinite ratio: "Amount" 0 flattens only what is finite.
    struct Row { float amount; float insideBand; float outsideBand; };
    const Row rows[] = {
        { 1.0f, 2.0f, 1.0f },     // the faded values, unchanged
        { 0.5f, 1.5f, 1.0f },
        { 0.0f, 1.0f, 1.0f },
    };

    for (const auto& row : rows)
    {
        Recording recording;
        recording.record (2.0f, 1.0f, 1);
        recording.source[700] = 0.0f;
        recording.inputs.amount = row.amount;
        const auto curve = recording.curve();
        EXPECT_EQ (curve[300], row.insideBand) << "amount " << row.amount;
        EXPECT_EQ (curve[2000], row.outsideBand) << "amount " << row.amount;
        EXPECT_FALSE (std::isfinite (curve[700])) << "amount " << row.amount;
    }
}

TEST (CorrectionCurve, LowsAtZeroFadesNothingAtTheBottom)
{
    Recording recording;
    recording.record (2.0f, 1.0f, 1);
    recording.inputs.lowsHz = 0.0f;
    const auto curve = recording.curve();

    EXPECT_EQ (curve[0], 1.0f);   // bin 0 is 1.0 before the blend for every "Lows"
    EXPECT_EQ (curve[1], 2.0f);
    EXPECT_EQ (curve[2], 2.0f);
}

TEST (CorrectionCurve, HighsAt24kHzFadesOnlyAboveIt)
{
    struct Row { int sampleRate; int firstFadedBin; };
    const Row rows[] = {
        { 44100, 4096 },   // no bin lies above 24000 Hz
        { 48000, 4096 },
        { 88200, 2230 },   // 24000 / (88200 / 8192) = 2229.1: bin 2229 lies just below
        { 96000, 2049 },   // bin 2048 is exactly 24000 Hz and keeps its value
    };

    for (const auto& row : rows)
    {
        Recording recording;
        recording.record (2.0f, 1.0f, 1);
        recording.inputs.sampleRate = row.sampleRate;
        recording.inputs.lowsHz = 0.0f;
        recording.inputs.highsHz = 24000.0f;
        const auto curve = recording.curve();

        for (int bin = 1; bin < row.firstFadedBin; ++bin)
            ASSERT_EQ (curve[(size_t) bin], 2.0f) << row.sampleRate << " Hz, bin " << bin;

        // The fade zone runs to 48000 Hz, which no bin reaches: none gets back to 0 dB.
        for (int bin = row.firstFadedBin; bin < nyquistBin; ++bin)
        {
            ASSERT_GT (curve[(size_t) bin], 1.0f) << row.sampleRate << " Hz, bin " << bin;
            ASSERT_LT (curve[(size_t) bin], 2.0f) << row.sampleRate << " Hz, bin " << bin;
        }
    }
}

TEST (CorrectionCurve, AZeroInsideAFadeZoneStaysZero)
{
    Recording recording;
    recording.record (2.0f, 1.0f, 1);
    recording.target[40] = 0.0f;     // low fade zone (bins 33 to 63)
    recording.target[800] = 0.0f;    // high fade zone (bins 513 to 1023)
    const auto curve = recording.curve();

    EXPECT_EQ (curve[40], 0.0f);
    EXPECT_EQ (curve[800], 0.0f);
}

TEST (CorrectionCurve, SmoothsTheRatioBeforeFading)
{
    Recording recording;
    recording.record (1.0f, 1.0f, 1);
    const auto shape = randomValues ((size_t) frameSize, 0.5f, 2.0f, 21);
    recording.target = mirroredSpectrum ([&] (int bin) { return shape[(size_t) bin]; });
    recording.inputs.targetSum = recording.target.data();
    recording.inputs.smoothAmount = 0.8f;
    recording.inputs.lowsHz = 0.0f;
    recording.inputs.highsHz = 24000.0f;

    std::vector<float> smoothedRatio ((size_t) frameSize, 0.0f);
    smoothSpectrum (0.8f, recording.target.data(), smoothedRatio.data());
    const auto curve = recording.curve();

    EXPECT_EQ (firstDifference (curve.data() + 1, smoothedRatio.data() + 1, nyquistBin - 1), -1);
}

TEST (CorrectionCurve, IsMirroredWithBin4096AtOne)
{
    Recording recording;
    recording.record (2.0f, 1.0f, 1);
    recording.target = randomValues ((size_t) frameSize, 0.1f, 5.0f, 31);
    recording.inputs.targetSum = recording.target.data();

    for (const auto smooth : { 0.0f, 0.5f, 1.0f })
    {
        recording.inputs.smoothAmount = smooth;
        const auto curve = recording.curve();
        EXPECT_EQ (curve[(size_t) nyquistBin], 1.0f);

        for (int k = 1; k < nyquistBin; ++k)
            ASSERT_EQ (bitsOf (curve[(size_t) (frameSize - k)]), bitsOf (curve[(size_t) k])) << "bin " << k;
    }
}

TEST (CorrectionCurve, LogAxisRunsFrom30HzTo22kHz)
{
    EXPECT_EQ (logFrequencyAxis (30.0f), 0.0f);
    EXPECT_NEAR (logFrequencyAxis (22000.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (logFrequencyAxis (std::sqrt (30.0f * 22000.0f)), 0.5f, 1.0e-6f);
}
