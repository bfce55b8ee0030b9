#pragma once

#include "engine/fftconvolver/Kernels.h"

#include <cstddef>

// The FFT kernels of the AVX2 table, defined in Avx2FFT.cpp (compiled for AVX2
// and FMA): for that table alone, which runs only where the processor has both.
// FFTPasses.h and RealFFT.h say what each does.
namespace fftconvolver::avx2
{
void radix2Pass (float* re, float* im, size_t span, const float* twiddleRe, const float* twiddleIm,
                 size_t begin, size_t end, bool inverse);
void radix4Pass (float* re, float* im, size_t span, const float* twiddleRe, const float* twiddleIm,
                 size_t begin, size_t end, bool inverse);
void lastPass (float* re, float* im, size_t begin, size_t end, bool inverse);
void lastTwoPasses (float* re, float* im, const float* twiddleRe, const float* twiddleIm,
                    size_t begin, size_t end, bool inverse);
void convertGroups (const float* fromRe, const float* fromIm, float* toRe, float* toIm,
                    const MirroredGroup* groups, const float* turnRe, const float* turnIm,
                    size_t begin, size_t end, bool forward);
} // namespace fftconvolver::avx2
