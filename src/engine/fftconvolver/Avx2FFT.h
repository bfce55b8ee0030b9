#pragma once

#include <cstddef>

// The FFT passes of the AVX2 kernel table, defined in Avx2FFTPasses.cpp (compiled
// for AVX2 and FMA): for that table alone, which runs only where the processor
// has both. FFTPasses.h says what each does.
namespace fftconvolver::avx2
{
void radix2Pass (float* re, float* im, size_t span, const float* twiddleRe, const float* twiddleIm,
                 size_t begin, size_t end, bool inverse);
void radix4Pass (float* re, float* im, size_t span, const float* twiddleRe, const float* twiddleIm,
                 size_t begin, size_t end, bool inverse);
void lastPass (float* re, float* im, size_t begin, size_t end, bool inverse);
void lastTwoPasses (float* re, float* im, const float* twiddleRe, const float* twiddleIm,
                    size_t begin, size_t end, bool inverse);
} // namespace fftconvolver::avx2
