#pragma once

#include <cstddef>

namespace fftconvolver
{
// The kernels work through this many bins at a time.
constexpr size_t spectrumProductGranule = 16;

// The sum of the products of input spectra with partition spectra, the heart of
// a uniformly partitioned convolution: sum = sum over q of X[q] H[q], in
// RealFFT's layout, over bins [begin, end) (multiples of spectrumProductGranule).
//
// Spectra are stored as `bins` real parts followed by `bins` imaginary parts.
// H[q] is partitions + 2 bins q. The input spectra sit in a ring of `count`
// slots: X[0] in slot `newestSlot`, X[q] q slots before it, wrapping round.
// Bin 0 carries two real bins (re: 0, im: the middle bin), multiplied as reals.
//
// This is the portable kernel of Kernels::sumOfProducts.
void sumOfProducts (const float* inputRing, size_t newestSlot, const float* partitions, size_t count,
                    size_t bins, float* sumRe, float* sumIm, size_t begin, size_t end);
} // namespace fftconvolver
