#pragma once

#include "engine/fftconvolver/PartitionLevel.h"

#include <cstddef>
#include <vector>

namespace fftconvolver
{
// The largest partition a level may use; longer responses take more partitions.
constexpr size_t maximumPartitionSize = 8192;

// Splits taps [headSize, impulseResponseLength) into levels of growing partition
// sizes (headSize times powers of two), the cheapest by
// PartitionLevel::costPerSample with the given kernels' costs. The first level has partitions of headSize at
// offset headSize; a level of partition size N starts at 2 N, the earliest that
// lets it spread its work over N samples. Empty when the head covers everything.
std::vector<LevelLayout> planLevels (size_t impulseResponseLength, size_t headSize, const Kernels& kernels);
} // namespace fftconvolver
