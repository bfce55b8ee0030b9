#pragma once

#include <cstddef>

namespace fftconvolver
{
// Products of spectra in RealFFT's layout, over bins [begin, end) (multiples of
// four). Bin 0 carries two real bins (re: 0, im: the middle bin), which are
// multiplied as reals rather than as one complex number.

// sum = x h
void multiplySpectra (const float* xRe, const float* xIm, const float* hRe, const float* hIm,
                      float* sumRe, float* sumIm, size_t begin, size_t end);

// sum += x h
void multiplyAddSpectra (const float* xRe, const float* xIm, const float* hRe, const float* hIm,
                         float* sumRe, float* sumIm, size_t begin, size_t end);
} // namespace fftconvolver
