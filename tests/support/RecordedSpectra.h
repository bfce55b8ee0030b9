#pragma once

#include "engine/DesignTestSupport.h"
#include "engine/SpectrumMatcher.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace testsupport
{
// Gives the engine a recorded target with a broad lift at 1 kHz and a dip at
// 6 kHz (at 48 kHz) and a flat recorded source, all 8192 bins of each: enough
// for a design at any setting.
inline void loadMatchableSpectra (SpectrumMatcher& engine)
{
    auto target = designtest::spectrumFromDecibels (48000, [] (double hz)
    {
        const auto octaves = std::log2 (std::max (hz, 1.0));
        return 9.0 * std::exp (-std::pow (octaves - std::log2 (1000.0), 2.0))
             - 7.0 * std::exp (-4.0 * std::pow (octaves - std::log2 (6000.0), 2.0));
    });
    const std::lock_guard<std::mutex> lock (engine.mutex);
    std::copy (target.begin(), target.end(), engine.targetSum.begin());
    engine.sourceSum.fill (1.0f);
    engine.targetBlockCount = 1;
    engine.sourceBlockCount = 1;
    engine.rebuildNeeded = true;
}

// The block size the newest installed convolvers planned for; 0 before the first.
inline size_t plannedBlockSize (SpectrumMatcher& engine)
{
    const std::lock_guard<std::mutex> lock (engine.mutex);
    const auto* pair = engine.convolvers.newest();
    return pair != nullptr ? pair->left.plannedBlockSize() : 0;
}
} // namespace testsupport
