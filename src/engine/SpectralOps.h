#pragma once

#include <complex>
#include <vector>

// Vector operations on JUCE's FFT that the analysis and the minimum-phase design
// are built from. Each takes its vector by value, consumes it and returns a new
// one; element order never changes. They touch only their arguments and may run
// on any thread.
using ComplexVector = std::vector<std::complex<float>>;

ComplexVector toComplexVector (const float* samples, int count);
ComplexVector toComplexVector (std::vector<float> samples);

// Unscaled forward transform; empty for a length that is not a power of two from 64 to 65536.
ComplexVector forwardFft (ComplexVector x);

// Forward transform scaled by 1/N.
ComplexVector scaledForwardFft (ComplexVector x);

std::vector<float> magnitudes (ComplexVector x);           // sqrtf (re * re + im * im)
std::vector<float> naturalLog (std::vector<float> x);      // logf of each value
std::vector<float> negatedImaginaryParts (ComplexVector x);

// Log-magnitude spectrum to the spectrum of its causal (folded) cepstrum.
ComplexVector foldCepstrum (std::vector<float> logMagnitudes);

// The minimum-phase signal with the same magnitude response as h.
std::vector<float> makeMinimumPhase (std::vector<float> h);
