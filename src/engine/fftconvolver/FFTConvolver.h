#pragma once

#include "engine/fftconvolver/BlockHead.h"
#include "engine/fftconvolver/DirectConvolver.h"
#include "engine/fftconvolver/PartitionLevel.h"
#include "engine/fftconvolver/SampleRing.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fftconvolver
{
// Zero-latency convolution of a stream with an impulse response.
//
// After `init`, `process` writes the plain linear convolution of all input given
// since `init` with the impulse response: no added latency, unit gain, the same
// result for any split of the input into calls (the same bits without a call
// size hint; with one, up to rounding). The impulse response is copied;
// trailing samples below 1e-6 in magnitude are dropped. `process` neither
// allocates, frees nor locks. A new instance, or one whose `init` failed, is silent.
//
// The first blockSize taps are convolved directly, sample by sample; the rest by
// FFT in levels of partitions that grow along the response (see planLevels),
// each level spreading its transforms evenly over the blocks before its output
// is due. The block size sets the cost only, never the result.
//
// A caller that always passes the same, larger number of samples can say so
// with setCallSizeHint: the blocks then take the size of its calls, and the
// first taps go into a BlockHead, which transforms each call's block as a whole
// instead of convolving it sample by sample. Calls of other lengths still get
// the same convolution, at a higher cost for the blocks they cut.
//
// One instance serves one thread at a time; `init` and `process` must not overlap.
class FFTConvolver
{
public:
    FFTConvolver() = default;

    // Returns false only for a block size of 0, leaving the instance silent. The
    // block size is rounded up to a power of two within [minimumBlockSize, maximumBlockSize].
    // A null response counts as an empty one. Runs on the fastest kernels the processor has.
    bool init (size_t blockSize, const float* impulseResponse, size_t impulseResponseLength);

    // The same on the given kernels (Kernels.h), so that tests and benchmarks can
    // run each instruction set the processor has.
    bool init (size_t blockSize, const float* impulseResponse, size_t impulseResponseLength, const Kernels& kernels);

    // The number of samples the caller will pass to each `process` call (or a
    // number that divides all of them), 0 when unknown or varying. The next
    // `init` plans for it; it sets the cost only, never the result.
    void setCallSizeHint (size_t samplesPerCall) noexcept  { callSizeHint = samplesPerCall; }

    // The block size the last `init` chose.
    size_t plannedBlockSize() const noexcept  { return blockSize; }

    // output[i] for i in [0, length); input and output may be the same array.
    void process (const float* input, float* output, size_t length);

    static constexpr size_t minimumBlockSize = 16;
    static constexpr size_t maximumBlockSize = 1024;

    // Calls of at least this many samples make the blocks as long as the calls,
    // up to the largest; for shorter ones, convolving the first taps directly
    // costs less than transforming such short blocks.
    static constexpr size_t minimumCallBlockSize = 64;
    static constexpr size_t maximumCallBlockSize = 4096;

private:
    void runLevels();

    // No field is shared between threads: `init` sets them all up before the
    // instance is handed over, then `process` alone reads and writes them.
    size_t callSizeHint = 0;
    size_t blockSize = 0;
    DirectConvolver head;       // the first taps, for blocks of the size given to init
    BlockHead blockHead;        // the first taps, for blocks of the caller's size
    bool headByBlocks = false;
    std::vector<PartitionLevel> levels;
    SampleRing input;           // the input stream, long enough for the largest level's job
    SampleRing tail;            // what the levels have added for coming output samples, zeroed once read
    uint64_t position = 0;      // samples processed since init
};
} // namespace fftconvolver
