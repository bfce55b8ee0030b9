#pragma once

#include <complex>
#include <vector>

namespace juce::dsp
{
class FFT;
}

// Vector operations on JUCE's FFT that the analysis and the minimum-phase design
// are built from. Each takes its vector by value, consumes it and returns a new
// one; element order never changes. They touch only their arguments (and the
// shared transform objects below) and may run on any thread.
//
// Every value is single precision and every step is done in the order written:
// the minimum-phase design feeds logarithms of rounding leftovers through these
// transforms, so a reordered sum or a fused multiply-add changes its result.
using ComplexVector = std::vector<std::complex<float>>;

ComplexVector toComplexVector (const float* samples, int count);
ComplexVector toComplexVector (std::vector<float> samples);

// The transform object of an order from 6 to 16 (64 to 65536 points), built on
// first use and kept for the life of the process. Building one computes its
// twiddle tables, which costs more than a transform; using a kept one gives the
// same bits as a fresh one. JUCE serialises concurrent `perform` calls on one
// object (spinning), so a thread that transforms often, like the design, passes
// an object of its own instead.
const juce::dsp::FFT& sharedFft (int order);

// The transforms below run on `fft` when one is given (its size must be the
// vector's length) and on the shared object of that length otherwise.

// Unscaled forward transform X[k] = sum x[n] e^(-2 pi i kn/N); empty for a length
// that is not a power of two from 64 to 65536, or not the size of `fft`.
ComplexVector forwardFft (ComplexVector x, const juce::dsp::FFT* fft = nullptr);

// `forwardFft`, then every real and imaginary part multiplied by (float) (1.0 / N).
ComplexVector scaledForwardFft (ComplexVector x, const juce::dsp::FFT* fft = nullptr);

std::vector<float> magnitudes (ComplexVector x);           // sqrtf (re * re + im * im)
std::vector<float> naturalLog (std::vector<float> x);      // logf of each value
std::vector<float> negatedImaginaryParts (ComplexVector x); // -im: the sign bit flipped

// A log-magnitude spectrum to the spectrum of its folded (causal) cepstrum:
// transform, drop the upper half, double bins 1 to N/2 - 1, transform back
// (forward, scaled by 1/N).
ComplexVector foldCepstrum (std::vector<float> logMagnitudes, const juce::dsp::FFT* fft = nullptr);

// The minimum-phase signal with the magnitude response of h (real-cepstrum
// method). The phase is taken with bins 0 and N/2 at the log-magnitudes of
// bins 1 and N/2 - 1, whatever they hold themselves; the magnitude of every bin
// stays h's own. An infinite log-magnitude at any bin from 1 to N/2 - 1 makes
// the whole result NaN. Bin N/2 keeps the value it has in h's spectrum.
std::vector<float> makeMinimumPhase (std::vector<float> h, const juce::dsp::FFT* fft = nullptr);
