#pragma once

#include "engine/ImpulseResponseDesign.h"
#include "engine/SpectrumMatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace testsupport
{
// Loads a target whose values are all 1e20, as a spectrum file may hold, and a
// flat source of 1: at the parameters' defaults the correction curve is finite,
// but its design fails (the transforms overflow). The source lets a swap or a
// clear of the source change the sums and still leave a finite curve.
inline void loadUndesignableSpectra (SpectrumMatcher& engine)
{
    engine.setTargetSpectrum (std::vector<float> (engine::nyquistBin, 1.0e20f));
    engine.setSourceSpectrum (std::vector<float> (engine::nyquistBin, 1.0f));
}

// Whether the engine's last design failed on a finite curve: the premise of a
// test that such a design is not retried until something it reads changes.
inline ::testing::AssertionResult lastDesignFailedOnAFiniteCurve (SpectrumMatcher& engine)
{
    const std::lock_guard<std::mutex> lock (engine.mutex);

    if (! engine.impulseResponse.empty())
        return ::testing::AssertionFailure() << "the design succeeded";

    if (! isDesignableCurve (engine.correctionCurve.data()))
        return ::testing::AssertionFailure() << "the curve is not finite";

    return ::testing::AssertionSuccess();
}

// Runs worker passes on an engine whose worker is stopped and counts the
// rebuilds they make, each of them a whole design.
inline int designsInPasses (SpectrumMatcher& engine, int passes)
{
    int designs = 0;
    std::function<void()> previous;
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        previous = std::exchange (engine.onIrChanged, [&designs] { ++designs; });
    }

    for (int i = 0; i < passes; ++i)
        engine.runWorkerPass();

    const std::lock_guard<std::mutex> lock (engine.mutex);
    engine.onIrChanged = std::move (previous);
    return designs;
}
} // namespace testsupport
