#pragma once

#include "engine/CorrectionCurve.h"

#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

// Shared helpers of the engine's design tests: curves and spectra to design
// from, an independent double-precision FFT to measure results with, and a
// comparison that treats two NaNs as equal.
namespace designtest
{
constexpr int frameSize = 8192;
constexpr int nyquistBin = 4096;

// An 8192-bin spectrum whose bins 0 to 4095 are gain (bin) and whose upper half mirrors them.
std::vector<float> mirroredSpectrum (const std::function<float (int bin)>& gain);

// A spectrum from a gain in dB as a function of the frequency in Hz at the given rate.
std::vector<float> spectrumFromDecibels (int sampleRate, const std::function<double (double hz)>& decibels);

// Deterministic pseudo-random floats in [low, high).
std::vector<float> randomValues (size_t count, float low, float high, uint32_t seed);

// Radix-2 FFT in double precision (any power-of-two length): X[k] = sum x[n] e^(-+2 pi i kn/N),
// the inverse scaled by 1/N. Independent of the code under test.
std::vector<std::complex<double>> referenceFft (std::vector<std::complex<double>> x, bool inverse);
std::vector<std::complex<double>> referenceFft (const std::vector<float>& realSignal);

// The smoothing and the correction curve written down step by step, with every
// kernel and every axis position computed afresh where it is needed. The
// engine's versions keep kernels and tables and run bins side by side; they
// must agree with these bit for bit.
void smoothSpectrumStepByStep (float amount, const float* in, float* out);
void correctionCurveStepByStep (const CorrectionCurveInputs& inputs, float* curve);

// Same value bit for bit, or both NaN.
bool sameFloat (float a, float b);
uint32_t bitsOf (float value);

// The first index at which the two ranges differ under `sameFloat`, or -1.
int firstDifference (const float* a, const float* b, int count);
} // namespace designtest
