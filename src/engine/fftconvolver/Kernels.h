#pragma once

#include <cstddef>

namespace fftconvolver
{
// What one work unit of each step of a level's job costs, in cycles measured on
// a current x86 core. Only their ratios matter: they balance the pieces of a job
// over its blocks and let the planner compare layouts.
struct StepCosts
{
    double pack;            // per complex point
    double radix2;          // per butterfly
    double radix4;          // per butterfly
    double lastPass;        // per 16 points
    double lastTwoPasses;   // per 16 points
    double spectrum;        // per unit of eight bins, to or from the spectrum
    double multiply;        // per bin and partition
    double addOutput;       // per complex point
};

// In RealFFT's spectrum order, beyond the first 16 positions, the group of four
// at `first` holds bins k ... k+3 whose partners n - k ... n - k - 3 (n the
// complex points) fill the group at `partner`.
struct MirroredGroup
{
    size_t first, partner;
};

// Direct kernels compute outputs in groups of up to this many and may read as
// many inputs past the newest one they store.
constexpr size_t maximumDirectGroup = 16;

// The inner loops that the engine's time goes to, in one version per instruction
// set, and what they cost. FFTConvolver takes one table at `init` and hands it to
// its parts, so the choice is made once and each kernel call is a plain indirect
// call. Each table gives the same bits for any split of the work into calls; two
// tables may differ in rounding (fused multiply-adds).
//
// This header is shared with a translation unit compiled for AVX2: it must stay
// free of inline functions, which that unit would compile with AVX2 instructions
// and the linker might then hand to code that runs on any processor.
struct Kernels
{
    const char* name;

    // output[j] = sum over k < taps of tap k times newest[j - k], for j in [0, count).
    // splatTaps holds each tap four times; taps is a multiple of four.
    void (*convolveDirect) (const float* splatTaps, size_t taps, const float* newest, float* output, size_t count);

    // See SpectrumProduct.h.
    void (*sumOfProducts) (const float* inputRing, size_t newestSlot, const float* partitions, size_t count,
                           size_t bins, float* sumRe, float* sumIm, size_t begin, size_t end);

    // See FFTPasses.h.
    void (*radix2Pass) (float* re, float* im, size_t span, const float* twiddleRe, const float* twiddleIm,
                        size_t begin, size_t end, bool inverse);
    void (*radix4Pass) (float* re, float* im, size_t span, const float* twiddleRe, const float* twiddleIm,
                        size_t begin, size_t end, bool inverse);
    void (*lastPass) (float* re, float* im, size_t begin, size_t end, bool inverse);
    void (*lastTwoPasses) (float* re, float* im, const float* twiddleRe, const float* twiddleIm,
                           size_t begin, size_t end, bool inverse);

    // See RealFFT.h.
    void (*convertGroups) (const float* fromRe, const float* fromIm, float* toRe, float* toIm,
                           const MirroredGroup* groups, const float* turnRe, const float* turnIm,
                           size_t begin, size_t end, bool forward);

    StepCosts costs;
};

// Plain C++ on the SSE2 wrapper Float4, which runs on every processor we ship for.
const Kernels& portableKernels();

// The AVX2 and FMA versions, or null where the processor or the build lacks them.
const Kernels* avx2Kernels();

// The fastest table this processor runs, chosen once per process.
const Kernels& fastestKernels();
} // namespace fftconvolver
