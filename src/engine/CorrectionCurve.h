#pragma once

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

// Frequency-dependent raised-cosine smoothing of a mirrored 8192-bin spectrum.
// Writes out[0..4095] and their mirror; out[4096] keeps what the caller put there.
// in and out must not overlap.
void smoothSpectrum (float amount, const float* in, float* out);

// Writes the 8192-bin correction curve (a linear gain per bin) into curve.
void computeCorrectionCurve (const CorrectionCurveInputs& inputs, float* curve);
