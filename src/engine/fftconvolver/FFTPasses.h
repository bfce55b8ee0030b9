#pragma once

#include <cstddef>

namespace fftconvolver
{
// The butterfly passes of RealFFT's complex transform: decimation in frequency on
// split arrays (real parts in `re`, imaginary parts in `im`), in place. These are
// the portable kernels of Kernels::radix2Pass, radix4Pass, lastPass and
// lastTwoPasses. Each touches only the butterflies in [begin, end), and any
// split of a pass into ranges gives the same bits.

// The last pass works on blocks of this many points: the final two radix-2
// stages as four 4-point DFTs side by side, one per SIMD lane.
constexpr size_t lastPassPoints = 16;

// A radix-2 stage whose butterflies join points `span` apart (a multiple of four),
// over butterflies [begin, end) (multiples of four), butterfly j mod span taking
// twiddle w = twiddle[j]. Forward: (a, b) -> (a + b, (a - b) w).
// Inverse: its adjoint, (a, b) -> (a + b conj (w), a - b conj (w)).
void radix2Pass (float* re, float* im, size_t span, const float* twiddleRe, const float* twiddleIm,
                 size_t begin, size_t end, bool inverse);

// Two radix-2 stages at once, with the same output order: butterflies of four
// points `span` apart, the twiddle powers 1, 2 and 3 one after the other in the
// twiddle arrays, span each. With s = x0 + x2, t = x1 + x3, u = x0 - x2,
// v = x1 - x3 and w = e^(-2 pi i j / (4 span)): y0 = s + t, y1 = (s - t) w^2,
// y2 = (u - i v) w, y3 = (u + i v) w^3. The inverse is its adjoint.
void radix4Pass (float* re, float* im, size_t span, const float* twiddleRe, const float* twiddleIm,
                 size_t begin, size_t end, bool inverse);

// Four 4-point DFTs per block of lastPassPoints, over blocks [begin, end): the
// points are transposed on the way in and left transposed on the way out
// (RealFFT::binPosition accounts for that).
void lastPass (float* re, float* im, size_t begin, size_t end, bool inverse);

// The radix-4 pass of span 4 and then the last pass, block by block: the
// butterflies of that pass join the four rows of a block, so one load and store
// of the block serves both. The inverse runs them the other way round.
void lastTwoPasses (float* re, float* im, const float* twiddleRe, const float* twiddleIm,
                    size_t begin, size_t end, bool inverse);
} // namespace fftconvolver
