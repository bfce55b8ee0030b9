/*
 * Implements FFTConvolver. `init` trims the response's quiet tail, picks the block size (from the
 * call size hint when it qualifies, otherwise from the rounded request), and splits the taps
 * between a head (DirectConvolver or BlockHead) and the PartitionLevels planned for the rest.
 * `process` walks the stream in pieces that never cross a block boundary. Each piece is first
 * copied into the input ring, then the head writes the output, and then the tail ring's
 * accumulated level output is added and cleared. Each time a block completes, every level runs its
 * job for that block.
 */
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

// Doubles from minimumBlockSize until the request is reached or the maximum caps it: a request of
// 100 gives 128, and 5000 gives 1024.
size_t roundedBlockSize (size_t requested)
{
    size_t size = FFTConvolver::minimumBlockSize;

    while (size < requested && size < FFTConvolver::maximumBlockSize)
        size *= 2;

    return size;
}

// The largest power of two that divides every call, when calls are long enough
// to be worth transforming whole; 0 otherwise.
size_t callBlockSize (size_t callSizeHint)
{
    // x & (~x + 1) keeps only the lowest set bit. A hint of 384 gives 128, which is used. A hint
    // of 48 gives 16, below the minimum, so the result is 0. A hint of 0 also gives 0.
    const auto aligned = std::min (callSizeHint & (~callSizeHint + 1), FFTConvolver::maximumCallBlockSize);
    return aligned >= FFTConvolver::minimumCallBlockSize ? aligned : 0;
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

    // An all-quiet response trims to length 0, leaving only silence.
    while (impulseResponseLength > 0 && std::abs (impulseResponse[impulseResponseLength - 1]) < silenceThreshold)
        --impulseResponseLength;

    // A response that the direct head covers alone costs less than any transform.
    const auto byCalls = callBlockSize (callSizeHint);
    // BlockHead is chosen only when the response reaches past what a direct head of the rounded
    // size would cover.
    headByBlocks = byCalls != 0 && impulseResponseLength > roundedBlockSize (requestedBlockSize);
    blockSize = headByBlocks ? byCalls : roundedBlockSize (requestedBlockSize);
    auto layouts = planLevels (impulseResponseLength, blockSize, kernels);

    if (headByBlocks)
    {
        // The first level has the head's partition size and follows it directly:
        // one delay line serves both.
        size_t headPartitions = 1;

        if (! layouts.empty() && layouts.front().partitionSize == blockSize)
        {
            headPartitions += layouts.front().partitionCount;
            layouts.erase (layouts.begin());
        }

        blockHead.init (blockSize, headPartitions, impulseResponse, impulseResponseLength, kernels);
        // Zero taps here make the unused direct head silent.
        head.init (nullptr, 0, kernels);
    }
    else
    {
        head.init (impulseResponse, std::min (impulseResponseLength, blockSize), kernels);
    }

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
        // Level outputs land up to furthestOutput ahead, plus up to one block before they are
        // read.
        tail.allocate (furthestOutput + blockSize);
    }

    return requestedBlockSize != 0;
}

void FFTConvolver::process (const float* in, float* out, size_t length)
{
    if (levels.empty() && ! headByBlocks)
    {
        head.process (in, out, length);
        return;
    }

    while (length > 0)
    {
        const auto inBlock = (size_t) (position % blockSize);
        const auto count = std::min (length, blockSize - inBlock);

        if (! levels.empty())
        {
            // Storing the input before the head writes matters because input and output may be the
            // same array.
            input.forEachSpan (position, count, [in] (float* samples, size_t offset, size_t n)
            {
                std::copy (in + offset, in + offset + n, samples);
            });
        }

        if (headByBlocks)
            blockHead.process (in, out, count, inBlock);
        else
            head.process (in, out, count);

        if (! levels.empty())
        {
            tail.forEachSpan (position, count, [out] (float* samples, size_t offset, size_t n)
            {
                for (size_t i = 0; i < n; ++i)
                {
                    out[offset + i] += samples[i];
                    // Zeroing the slot after reading it lets the ring reuse it for later output
                    // positions.
                    samples[i] = 0.0f;
                }
            });
        }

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
    // This is the index of the block that just completed: position 256 with a block size of 128
    // gives block 1.
    const auto block = position / blockSize - 1;

    for (auto& level : levels)
        level.runBlock (block, input, tail);
}
} // namespace fftconvolver
