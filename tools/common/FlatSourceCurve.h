#pragma once

#include "engine/CorrectionCurve.h"
#include "engine/EngineConstants.h"

#include <vector>

// The correction curve the engine designs from one recorded target frame (an
// 8192-bin mirrored magnitude spectrum) against a flat source.
inline std::vector<float> curveAgainstFlatSource (const std::vector<float>& target, float smooth, float amount, int sampleRate)
{
    const std::vector<float> source ((size_t) engine::frameSize, 1.0f);
    CorrectionCurveInputs inputs;
    inputs.targetSum = target.data();
    inputs.targetBlockCount = 1;
    inputs.sourceSum = source.data();
    inputs.sourceBlockCount = 1;
    inputs.smoothAmount = smooth;
    inputs.amount = amount;
    inputs.sampleRate = sampleRate;

    std::vector<float> curve ((size_t) engine::frameSize);
    computeCorrectionCurve (inputs, curve.data());
    return curve;
}
