#pragma once

#include "engine/EngineConstants.h"

#include <array>

// The window of every analysed frame: w(i) = 0.54 - 0.46 cos (2 pi i / 8191)
// + 0.08 cos (4 pi i / 8191) (not Blackman's 0.42 and 0.5), symmetric, 0.16 at
// both ends and 1.08 in the middle. Computed once, on first use; thread-safe.
const std::array<float, engine::frameSize>& analysisWindow();
