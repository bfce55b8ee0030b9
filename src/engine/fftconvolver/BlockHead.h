#pragma once

#include "engine/fftconvolver/CacheLineVector.h"
#include "engine/fftconvolver/Kernels.h"
#include "engine/fftconvolver/RealFFT.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace fftconvolver
{
// The first taps of the response, in equal partitions from tap 0, for a caller
// that passes whole blocks of the partition size: a uniformly partitioned
// overlap-save convolution with a frequency-domain delay line, whose job runs
// as soon as a block is complete, so its output costs no latency.
//
// A block that a call leaves incomplete still gets its output at once. A long
// piece is transformed with the block's missing samples as silence, which is
// exact for the samples that have arrived. A short one costs less directly: the
// partitions after the first add what earlier blocks contribute (one inverse
// transform, worked out the first time the block is cut), and the first
// partition is convolved directly for the samples that cannot wait. When the
// block completes, its transform gives the rest. Either way the result is the
// same convolution, up to rounding.
//
// `init` allocates everything; `process` neither allocates nor locks.
class BlockHead
{
public:
    // partitionCount partitions of partitionSize taps (a power of two, at least
    // RealFFT::minimumSize / 2) from tap 0; taps past the response count as 0.
    void init (size_t partitionSize, size_t partitionCount, const float* impulseResponse, size_t impulseResponseLength,
               const Kernels& kernels);

    // Writes the output of samples [inBlock, inBlock + count) of the current
    // block, which the call must not run past: inBlock + count <= partitionSize.
    void process (const float* input, float* output, size_t count, size_t inBlock);

    size_t partitionSize() const  { return size; }

    // Pieces of a block at least this long are transformed rather than convolved
    // directly: a transform costs about as much as this many samples' direct
    // convolution with the first partition, whatever the partition size.
    static constexpr size_t shortestTransformedPiece = 128;

private:
    void completeBlock (float* output, size_t inBlock);
    void transformPiece (float* output, size_t inBlock, size_t length);
    void addEarlierBlocks();
    void transformBack (float* secondHalf);

    size_t size = 0, count = 0;
    const Kernels* kernels = nullptr;
    std::optional<RealFFT> fft;

    CacheLineVector<float> partitionSpectra;   // partition q: re, then im, at 2 size q; scaled by 1 / fft size
    CacheLineVector<float> inputSpectra;       // delay line: block j's spectrum in slot j % count
    CacheLineVector<float> sumRe, sumIm, workRe, workIm;
    CacheLineVector<float> recent;             // the previous block, the current one, maximumDirectGroup spare
    CacheLineVector<float> piece;              // a cut block's window, its missing samples silent
    CacheLineVector<float> blockOutput;        // the newest inverse transform's second half
    CacheLineVector<float> earlier;            // what earlier blocks add to the current one, once worked out
    std::vector<float> splatTaps;              // the first partition, each tap four times, for the direct kernel
    bool earlierReady = false;
    size_t block = 0;                          // the current block, modulo count
};
} // namespace fftconvolver
