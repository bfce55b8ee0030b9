#pragma once

#include "engine/fftconvolver/RealFFT.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// The measuring stick for the convolver at a host's block size: the textbook
// uniformly partitioned convolution, overlap-save with a frequency-domain delay
// line, its partition equal to the host's block (its best zero-latency setting).
// Each call must bring exactly one block, whose output comes out in the same
// call. The transform is a policy: our own real FFT on a kernel table, so that
// the comparison is between the algorithms, or JUCE's FFT, which a plain JUCE
// implementation would use. Built for the benchmarks only.
template <typename Transform>
class UniformReference
{
public:
    template <typename... TransformArgs>
    UniformReference (const std::vector<float>& h, size_t hostBlock, TransformArgs&&... transformArgs)
        : block (hostBlock),
          partitions ((h.size() + hostBlock - 1) / hostBlock),
          transform (2 * hostBlock, transformArgs...),
          floats (transform.spectrumFloats()),
          spectra (partitions * floats),
          delayLine (partitions * floats),
          sum (floats),
          window (2 * hostBlock, 0.0f),
          output (2 * hostBlock)
    {
        const auto scale = transform.inverseScale();

        for (size_t q = 0; q < partitions; ++q)
        {
            std::vector<float> padded (2 * block, 0.0f);
            std::copy_n (h.begin() + (std::ptrdiff_t) (q * block), std::min (block, h.size() - q * block), padded.begin());
            transform.forward (padded.data(), spectra.data() + q * floats);

            for (size_t i = 0; i < floats; ++i)
                spectra[q * floats + i] *= scale;
        }
    }

    // n must be the block size.
    void process (const float* in, float* out, size_t n)
    {
        jassert (n == block);
        std::copy (window.begin() + (std::ptrdiff_t) block, window.end(), window.begin());
        std::copy (in, in + n, window.begin() + (std::ptrdiff_t) block);

        newest = newest == 0 ? partitions - 1 : newest - 1;
        transform.forward (window.data(), delayLine.data() + newest * floats);
        std::fill (sum.begin(), sum.end(), 0.0f);

        for (size_t q = 0; q < partitions; ++q)
            Transform::multiplyAdd (sum.data(), delayLine.data() + ((newest + q) % partitions) * floats,
                                    spectra.data() + q * floats, floats);

        transform.inverse (sum.data(), output.data());
        std::copy_n (output.begin() + (std::ptrdiff_t) block, n, out);
    }

private:
    size_t block, partitions;
    Transform transform;
    size_t floats;                 // of one spectrum
    std::vector<float> spectra;    // partition q at q floats
    std::vector<float> delayLine;  // the newest block's spectrum at `newest`, older ones after it
    std::vector<float> sum;
    std::vector<float> window;     // the previous block, then the newest
    std::vector<float> output;
    size_t newest = 0;
};

// Our real FFT: split spectra, bin 0 holding the two real bins (RealFFT.h).
class OwnTransform
{
public:
    OwnTransform (size_t size, const fftconvolver::Kernels& kernels)
        : fft (size, kernels), workRe (fft.bins()), workIm (fft.bins()) {}

    size_t spectrumFloats() const  { return 2 * fft.bins(); }
    float inverseScale() const     { return 1.0f / (float) fft.realSize(); }

    void forward (const float* real, float* spectrum)
    {
        fft.forward (real, spectrum, spectrum + fft.bins(), workRe.data(), workIm.data());
    }

    void inverse (const float* spectrum, float* real)
    {
        fft.inverse (spectrum, spectrum + fft.bins(), real, workRe.data(), workIm.data());
    }

    static void multiplyAdd (float* sum, const float* x, const float* h, size_t floats)
    {
        const auto bins = floats / 2;
        float* sumIm = sum + bins;
        const float *xIm = x + bins, *hIm = h + bins;
        sum[0] += x[0] * h[0];
        sumIm[0] += xIm[0] * hIm[0];

        for (size_t k = 1; k < bins; ++k)
        {
            sum[k] += x[k] * h[k] - xIm[k] * hIm[k];
            sumIm[k] += x[k] * hIm[k] + xIm[k] * h[k];
        }
    }

private:
    fftconvolver::RealFFT fft;
    std::vector<float> workRe, workIm;
};

// JUCE's FFT: interleaved spectra of the non-negative frequencies; its inverse is scaled.
class JuceTransform
{
public:
    explicit JuceTransform (size_t size)
        : fft ((int) std::lround (std::log2 ((double) size))), realSize (size), work (2 * size) {}

    size_t spectrumFloats() const  { return realSize + 2; }
    float inverseScale() const     { return 1.0f; }

    void forward (const float* real, float* spectrum)
    {
        std::copy_n (real, realSize, work.begin());
        std::fill (work.begin() + (std::ptrdiff_t) realSize, work.end(), 0.0f);
        fft.performRealOnlyForwardTransform (work.data(), true);
        std::copy_n (work.begin(), spectrumFloats(), spectrum);
    }

    void inverse (const float* spectrum, float* real)
    {
        std::copy_n (spectrum, spectrumFloats(), work.begin());
        fft.performRealOnlyInverseTransform (work.data());
        std::copy_n (work.begin(), realSize, real);
    }

    static void multiplyAdd (float* sum, const float* x, const float* h, size_t floats)
    {
        auto* s = reinterpret_cast<std::complex<float>*> (sum);
        const auto* xc = reinterpret_cast<const std::complex<float>*> (x);
        const auto* hc = reinterpret_cast<const std::complex<float>*> (h);

        for (size_t k = 0; k < floats / 2; ++k)
            s[k] += xc[k] * hc[k];
    }

private:
    juce::dsp::FFT fft;
    size_t realSize;
    std::vector<float> work;
};
