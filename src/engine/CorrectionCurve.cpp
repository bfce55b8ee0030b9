#include "engine/CorrectionCurve.h"

#include "engine/EngineConstants.h"

#include <algorithm>

// Placeholder until the curve design lands: no smoothing, and a flat curve.
void smoothSpectrum (float, const float* in, float* out)
{
    out[0] = in[0];

    for (int i = 1; i < engine::nyquistBin; ++i)
        out[i] = out[engine::frameSize - i] = in[i];
}

void computeCorrectionCurve (const CorrectionCurveInputs&, float* curve)
{
    std::fill (curve, curve + engine::frameSize, 1.0f);
}
