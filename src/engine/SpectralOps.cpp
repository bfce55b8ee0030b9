#include "engine/SpectralOps.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <memory>
#include <mutex>

namespace
{
constexpr int minimumFftOrder = 6;
constexpr int maximumFftOrder = 16;

int orderOfLength (size_t length)
{
    for (int order = minimumFftOrder; order <= maximumFftOrder; ++order)
        if (length == ((size_t) 1 << order))
            return order;

    return -1;
}
} // namespace

const juce::dsp::FFT& sharedFft (int order)
{
    jassert (order >= minimumFftOrder && order <= maximumFftOrder);

    // Never destroyed: a worker may still ask while the library unloads.
    static auto& mutex = *new std::mutex();
    static auto& ffts = *new std::array<std::unique_ptr<juce::dsp::FFT>, maximumFftOrder + 1>();

    const std::lock_guard<std::mutex> lock (mutex);
    auto& fft = ffts[(size_t) order];

    if (fft == nullptr)
        fft = std::make_unique<juce::dsp::FFT> (order);

    return *fft;
}

ComplexVector toComplexVector (const float* samples, int count)
{
    ComplexVector result ((size_t) count);

    for (size_t i = 0; i < result.size(); ++i)
        result[i] = { samples[i], 0.0f };

    return result;
}

ComplexVector toComplexVector (std::vector<float> samples)
{
    return toComplexVector (samples.data(), (int) samples.size());
}

ComplexVector forwardFft (ComplexVector x, const juce::dsp::FFT* fft)
{
    const auto order = orderOfLength (x.size());

    if (order < 0 || (fft != nullptr && (size_t) fft->getSize() != x.size()))
        return {};

    ComplexVector result (x.size());
    (fft != nullptr ? *fft : sharedFft (order)).perform (x.data(), result.data(), false);
    return result;
}

ComplexVector scaledForwardFft (ComplexVector x, const juce::dsp::FFT* fft)
{
    const auto length = x.size();
    auto result = forwardFft (std::move (x), fft);

    if (result.empty())
        return result;

    const auto scale = (float) (1.0 / (double) length);

    for (auto& value : result)
        value = { value.real() * scale, value.imag() * scale };

    return result;
}

std::vector<float> magnitudes (ComplexVector x)
{
    std::vector<float> result (x.size());

    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto re = x[i].real();
        const auto im = x[i].imag();
        result[i] = sqrtf (re * re + im * im);
    }

    return result;
}

std::vector<float> naturalLog (std::vector<float> x)
{
    for (auto& value : x)
        value = logf (value);

    return x;
}

std::vector<float> negatedImaginaryParts (ComplexVector x)
{
    std::vector<float> result (x.size());

    for (size_t i = 0; i < x.size(); ++i)
        result[i] = -x[i].imag();

    return result;
}

ComplexVector foldCepstrum (std::vector<float> logMagnitudes, const juce::dsp::FFT* fft)
{
    const auto length = logMagnitudes.size();
    auto spectrum = forwardFft (toComplexVector (std::move (logMagnitudes)), fft);

    if (spectrum.empty())
        return spectrum;

    const auto half = length / 2;

    for (auto k = half + 1; k < length; ++k)
        spectrum[k] = { 0.0f, 0.0f };

    for (size_t k = 1; k < half; ++k)
    {
        const auto re = spectrum[k].real();
        const auto im = spectrum[k].imag();
        spectrum[k] = { re + re, im + im };
    }

    return scaledForwardFft (std::move (spectrum), fft);
}

std::vector<float> makeMinimumPhase (std::vector<float> h, const juce::dsp::FFT* fft)
{
    const auto length = h.size();
    auto spectrum = forwardFft (toComplexVector (std::move (h)), fft);

    if (spectrum.empty())
        return {};

    const auto half = length / 2;
    auto logMagnitudes = naturalLog (magnitudes (spectrum));

    // The design forces 0 Hz and half the rate to zero, but what the transform
    // leaves there is rounding residue, not zero: its logarithm (around -17,
    // changing with every ulp of the curve) would dominate the cepstrum and with
    // it the phase, and so the low end of the cut-off response. The two edge bins
    // take their neighbours' log-magnitudes instead. Only the phase comes from
    // these values; the magnitudes below are each bin's own, so the response
    // keeps its zero gain there. A non-finite neighbour still fails the result.
    logMagnitudes[0] = logMagnitudes[1];
    logMagnitudes[half] = logMagnitudes[half - 1];

    const auto phase = negatedImaginaryParts (foldCepstrum (std::move (logMagnitudes), fft));

    // The negated phase with a forward transform on the way back gives the same
    // signal as the textbook inverse transform with the folded cepstrum's phase.
    for (size_t k = 0; k < half; ++k)
    {
        const auto re = spectrum[k].real();
        const auto im = spectrum[k].imag();
        const auto magnitude = sqrtf (im * im + re * re);
        spectrum[k] = { cosf (phase[k]) * magnitude, sinf (phase[k]) * magnitude };
    }

    for (size_t k = 1; k < half; ++k)
        spectrum[length - k] = std::conj (spectrum[k]);

    const auto minimumPhaseSpectrum = scaledForwardFft (std::move (spectrum), fft);
    std::vector<float> result (length);

    for (size_t i = 0; i < length; ++i)
        result[i] = minimumPhaseSpectrum[i].real();

    return result;
}
