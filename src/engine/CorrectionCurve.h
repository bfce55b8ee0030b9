#pragma once

#include "engine/SpectrumSmoothing.h"

// What the correction curve is designed from: the two spectrum sums with their
// frame counts and the parameter-driven settings, as the engine holds them.
struct CorrectionCurveInputs
{
    const float* targetSum = nullptr;   // 8192 bins, mirrored
    int targetBlockCount = 0;
    const float* sourceSum = nullptr;   // 8192 bins, mirrored
    int sourceBlockCount = 0;
    float targetGain = 1.0f;            // linear
    float sourceGain = 1.0f;            // linear
    float smoothAmount = 0.0f;          // 0 to 1
    float lowsHz = 0.0f;
    float highsHz = 24000.0f;
    float amount = 1.0f;                // 0 to 1
    int sampleRate = 48000;             // host rate: sets the bin spacing
};

// Writes the 8192-bin correction curve (a linear gain per bin) into curve: the
// level-adjusted target over the level-adjusted source (the target alone while
// no source frame exists), smoothed, faded to 0 dB below and above the band of
// "Lows" and "Highs" along a logarithmic frequency axis, and blended towards
// 0 dB by "Amount". Bin 4096 is 1.0 and bin 8192 - k equals bin k.
//
// Nothing is checked: while no target frame exists the level scale divides by
// zero and every bin inside the band comes out infinite or NaN, which the
// impulse-response design rejects.
void computeCorrectionCurve (const CorrectionCurveInputs& inputs, float* curve);

// The logarithmic frequency axis of the band fades: 30 Hz maps to 0, 22000 Hz to 1.
float logFrequencyAxis (float hz);
