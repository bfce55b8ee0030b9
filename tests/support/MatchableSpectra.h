#pragma once

#include "engine/SpectrumMatcher.h"
#include "support/RandomSignal.h"

#include <mutex>

namespace testsupport
{
// A target of uneven level and a flat source: the design gives a response of
// many taps, so that each new convolver has a plan of its own to choose.
inline void giveMatchableSpectra (SpectrumMatcher& engine)
{
    auto target = randomSignal ((size_t) engine::nyquistBin, 30);

    for (auto& v : target)
        v = 1.0f + 0.5f * v;

    engine.setTargetSpectrum (target);
    engine.setSourceSpectrum (std::vector<float> ((size_t) engine::nyquistBin, 1.0f));
}

// The block size the installed left convolver planned for; 0 before the first.
inline size_t plannedBlockSize (SpectrumMatcher& engine)
{
    const std::lock_guard<std::mutex> lock (engine.mutex);
    const auto& convolver = engine.convolvers.leftConvolver;
    return convolver != nullptr ? convolver->plannedBlockSize() : 0;
}
} // namespace testsupport
