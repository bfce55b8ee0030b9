#pragma once

#include "engine/fftconvolver/CacheLineVector.h"
#include "engine/fftconvolver/Kernels.h"
#include "engine/fftconvolver/RealFFT.h"
#include "engine/fftconvolver/SampleRing.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fftconvolver
{
// A run of equal partitions of the impulse response: partitionCount partitions
// of partitionSize taps, the first at tap `offset`.
struct LevelLayout
{
    size_t partitionSize = 0;
    size_t offset = 0;
    size_t partitionCount = 0;
};

// One level of the non-uniform partitioned convolution: overlap-save with a
// frequency-domain delay line, one FFT of twice the partition size per
// partition-size stretch of input.
//
// The stream advances in blocks of blockSize samples. Each time a stretch of
// partitionSize inputs is complete, the level starts a job: transform the
// newest two stretches, multiply-add against the partition spectra, transform
// back and add partitionSize output samples into the output ring at
// stretch start + offset. The job's work is cut into pieces and spread evenly
// over the next partitionSize / blockSize blocks, so no block pays for a whole
// long transform; this is why offset must be at least 2 partitionSize - blockSize.
class PartitionLevel
{
public:
    // Allocates everything the level will use; the impulse response is read here only.
    PartitionLevel (const LevelLayout& layout, size_t blockSize, const float* impulseResponse, size_t impulseResponseLength,
                    const Kernels& kernels);

    // Runs this level's share of work once the block with the given index (from 0) is
    // complete in the input ring. Reads input samples up to the end of that block;
    // adds into output positions no earlier than offset - blockSize samples ahead.
    void runBlock (uint64_t blockIndex, SampleRing& input, SampleRing& output);

    // Estimated cost per input sample, in the units the scheduler balances; the planner
    // compares layouts with it. It is affine in partitionCount.
    static double costPerSample (size_t partitionSize, size_t partitionCount, const Kernels& kernels);

private:
    enum class Operation { pack, forwardPass, toSpectrum, multiply, fromSpectrum, inversePass, addOutput };

    struct Piece
    {
        Operation operation;
        size_t argument;        // the pass
        size_t begin, end;      // work units
    };

    struct Step
    {
        Operation operation;
        size_t argument;
        size_t units;
        size_t granule;
        double unitCost;
    };

    static std::vector<Step> jobSteps (const RealFFT& fft, size_t partitionCount, const StepCosts& costs);
    static double totalCost (const std::vector<Step>& steps);
    void schedule (size_t blocksPerJob);
    void runPiece (const Piece& piece, uint64_t job, SampleRing& input, SampleRing& output);

    LevelLayout layout;
    const Kernels* kernels;
    size_t blocksPerJob;
    RealFFT fft;
    size_t bins;

    CacheLineVector<float> partitionSpectra;   // partition q: re at 2 q bins, im after it; scaled by 1 / fft size
    CacheLineVector<float> inputSpectra;       // delay line: the spectrum of job j in slot j % partitionCount, same layout
    CacheLineVector<float> workRe, workIm;     // the transform in progress
    CacheLineVector<float> sumRe, sumIm;       // the product sum in progress

    std::vector<Piece> pieces;
    std::vector<size_t> phaseStart;        // the pieces of phase p are [phaseStart[p], phaseStart[p + 1])
};
} // namespace fftconvolver
