#pragma once

// Frequency-dependent raised-cosine smoothing of a mirrored 8192-bin spectrum.
//
// Bin i is averaged with up to 99 neighbours on each side under a raised-cosine
// kernel of half-width W = (amount * 4) * log2 (i + 1) bins; a bin with W not
// above 1 (bin 0 always, bin 1 up to an amount of 0.25) is copied. The left
// neighbour index is clamped at bin 0; the right one runs on past bin 4095 into
// the mirrored upper half (so `in` is read up to in[4095 + 99] at most).
//
// Writes out[0..4095] and the mirror out[8192 - i] = out[i] for i = 1 to 4095;
// out[4096] keeps what the caller put there. in and out must not overlap.
// Thread-safe: the worker smooths the correction curve while the message thread
// smooths the live spectrum.
//
// The kernels of the last few amounts are kept (their cosines cost far more than
// the smoothing itself), so a steady amount costs only the weighted sums; the
// result is the same, bit for bit, as building every kernel afresh.
void smoothSpectrum (float amount, const float* in, float* out);
