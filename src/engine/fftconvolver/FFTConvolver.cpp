#include "engine/fftconvolver/FFTConvolver.h"

#include "engine/fftconvolver/PartitionPlan.h"

#include <algorithm>
#include <cmath>

namespace fftconvolver
{
namespace
{
// Trailing samples of the response below this magnitude are dropped.
constexpr float silenceThreshold = 1e-6f;

size_t roundedBlockSize (size_t requested)
{
    size_t size = FFTConvolver::minimumBlockSize;

    while (size < requested && size < FFTConvolver::maximumBlockSize)
        size *= 2;

    return size;
}
} // namespace

bool FFTConvolver::init (size_t requestedBlockSize, const float* impulseResponse, size_t impulseResponseLength)
{
    return init (requestedBlockSize, impulseResponse, impulseResponseLength, fastestKernels());
}

bool FFTConvolver::init (size_t requestedBlockSize, const float* impulseResponse, size_t impulseResponseLength,
                         const Kernels& kernels)
{
    levels.clear();
    input = {};
    tail = {};
    position = 0;

    if (impulseResponse == nullptr || requestedBlockSize == 0)
        impulseResponseLength = 0;

    while (impulseResponseLength > 0 && std::abs (impulseResponse[impulseResponseLength - 1]) < silenceThreshold)
        --impulseResponseLength;

    blockSize = roundedBlockSize (requestedBlockSize);
    head.init (impulseResponse, std::min (impulseResponseLength, blockSize), kernels);

    const auto layouts = planLevels (impulseResponseLength, blockSize, kernels);
    size_t largestPartition = 0, furthestOutput = 0;

    for (const auto& layout : layouts)
    {
        levels.emplace_back (layout, blockSize, impulseResponse, impulseResponseLength, kernels);
        largestPartition = std::max (largestPartition, layout.partitionSize);
        furthestOutput = std::max (furthestOutput, layout.offset + layout.partitionSize);
    }

    if (! levels.empty())
    {
        // A job reads the two stretches before the one arriving while it runs.
        input.allocate (3 * largestPartition);
        tail.allocate (furthestOutput + blockSize);
    }

    return requestedBlockSize != 0;
}

void FFTConvolver::process (const float* in, float* out, size_t length)
{
    if (levels.empty())
    {
        head.process (in, out, length);
        return;
    }

    while (length > 0)
    {
        const auto inBlock = (size_t) (position % blockSize);
        const auto count = std::min (length, blockSize - inBlock);

        input.forEachSpan (position, count, [in] (float* samples, size_t offset, size_t n)
        {
            std::copy (in + offset, in + offset + n, samples);
        });

        head.process (in, out, count);

        tail.forEachSpan (position, count, [out] (float* samples, size_t offset, size_t n)
        {
            for (size_t i = 0; i < n; ++i)
            {
                out[offset + i] += samples[i];
                samples[i] = 0.0f;
            }
        });

        position += count;
        in += count;
        out += count;
        length -= count;

        if (position % blockSize == 0)
            runLevels();
    }
}

void FFTConvolver::runLevels()
{
    const auto block = position / blockSize - 1;

    for (auto& level : levels)
        level.runBlock (block, input, tail);
}
} // namespace fftconvolver
