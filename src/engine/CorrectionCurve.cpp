#include "engine/CorrectionCurve.h"

#include "engine/EngineConstants.h"
#include "engine/RecentResults.h"
#include "engine/SpectrumMirror.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float binSpacing = 1.0f / (float) engine::frameSize;   // bin k lies at k * rate / 8192 Hz
constexpr float dbToExponent = 0.05f;                           // gain = 10^(dB * 0.05)

const float log10Of22000 = log10f (22000.0f);
const float axisStart = log10f (30.0f) / log10Of22000;

using BinPositions = std::array<float, engine::nyquistBin>;

// Where each bin lies on the fade axis at a host rate: the same for every curve
// at that rate, and a logarithm per bin to compute.
std::shared_ptr<const BinPositions> binPositionsOnAxis (int sampleRate, float binHz)
{
    // Never destroyed: a worker may still ask while the library unloads.
    static auto& positions = *new RecentResults<int, BinPositions, 2>();

    return positions.get (sampleRate, [binHz]
    {
        auto table = std::make_shared<BinPositions>();

        for (size_t i = 0; i < table->size(); ++i)
            (*table)[i] = logFrequencyAxis ((float) i * binHz);

        return table;
    });
}

// A gain raised to the power `share` (0 to 1), by way of decibels; the fades move
// the gain linearly in dB along the logarithmic axis.
float scaleInDecibels (float share, float gain)
{
    return powf (10.0f, (share * (log10f (gain) * 20.0f)) * dbToExponent);
}
} // namespace

float logFrequencyAxis (float hz)
{
    return (log10f (hz) / log10Of22000 - axisStart) / (1.0f - axisStart);
}

void computeCorrectionCurve (const CorrectionCurveInputs& inputs, float* curve)
{
    const auto* target = inputs.targetSum;
    const auto* source = inputs.sourceSum;

    // Average magnitudes with the user's level trims. No target frame: a division
    // by zero, on purpose (see the header).
    const auto targetScale = inputs.targetGain / (float) inputs.targetBlockCount;
    const auto sourceScale = inputs.sourceGain / (float) inputs.sourceBlockCount;

    // Every bin of these is written before it is read (smoothed[4096] is never read).
    const std::unique_ptr<float[]> ratio (new float[engine::frameSize]);
    const std::unique_ptr<float[]> smoothed (new float[engine::frameSize]);
    const std::unique_ptr<float[]> result (new float[engine::frameSize]);

    // The choice rests on the source frame count alone, whatever the sum holds.
    if (inputs.sourceBlockCount != 0)
        for (size_t k = 0; k < (size_t) engine::frameSize; ++k)
            ratio[k] = (targetScale * target[k]) / (sourceScale * source[k]);
    else
        for (size_t k = 0; k < (size_t) engine::frameSize; ++k)
            ratio[k] = targetScale * target[k];

    smoothSpectrum (inputs.smoothAmount, ratio.get(), smoothed.get());

    const auto binHz = (float) inputs.sampleRate * binSpacing;
    const auto lows = inputs.lowsHz;
    const auto lowsStart = lows * 0.5f;
    const auto highs = inputs.highsHz;
    const auto highsEnd = highs + highs;
    const auto depth = inputs.amount;
    const auto flatShare = 1.0f - depth;

    // Band-edge positions on the fade axis; unused (and possibly log10 (0)) when a zone is empty.
    const auto lowsStartOnAxis = logFrequencyAxis (lowsStart);
    const auto lowsZoneOnAxis = logFrequencyAxis (lows) - lowsStartOnAxis;
    const auto highsOnAxis = logFrequencyAxis (highs);
    const auto highsZoneOnAxis = logFrequencyAxis (highsEnd) - highsOnAxis;
    const auto binPositions = binPositionsOnAxis (inputs.sampleRate, binHz);

    for (int i = 0; i < engine::nyquistBin; ++i)
    {
        const auto f = (float) i * binHz;
        const auto s = smoothed[(size_t) i];
        float m;

        // Full correction from "Lows" up, none at or below half "Lows".
        if (lowsStart >= f)
            m = 1.0f;
        else if (lows > f)
            m = scaleInDecibels (((*binPositions)[(size_t) i] - lowsStartOnAxis) / lowsZoneOnAxis, s);
        else
            m = s;

        // Full correction up to "Highs", none at or above twice "Highs".
        if (! (highs >= f))
        {
            if (highsEnd > f)
                m = scaleInDecibels (1.0f - ((*binPositions)[(size_t) i] - highsOnAxis) / highsZoneOnAxis, m);
            else
                m = 1.0f;
        }

        result[(size_t) i] = depth * m + flatShare;
    }

    engine::mirrorLowerHalf (result.get());
    result[(size_t) engine::nyquistBin] = 1.0f;
    std::copy_n (result.get(), engine::frameSize, curve);
}
