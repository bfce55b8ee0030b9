#include "engine/SpectralOps.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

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

ComplexVector forwardFft (ComplexVector x)
{
    const auto order = orderOfLength (x.size());

    if (order < 0)
        return {};

    juce::dsp::FFT fft (order);
    ComplexVector result (x.size());
    fft.perform (x.data(), result.data(), false);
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

// Placeholders until the minimum-phase design lands.
ComplexVector scaledForwardFft (ComplexVector x) { return forwardFft (std::move (x)); }
std::vector<float> naturalLog (std::vector<float> x) { return x; }
std::vector<float> negatedImaginaryParts (ComplexVector x) { return std::vector<float> (x.size()); }
ComplexVector foldCepstrum (std::vector<float> x) { return toComplexVector (std::move (x)); }
std::vector<float> makeMinimumPhase (std::vector<float> h) { return h; }
