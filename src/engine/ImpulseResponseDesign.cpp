#include "engine/ImpulseResponseDesign.h"

#include "engine/EngineConstants.h"
#include "engine/SpectralOps.h"
#include "engine/SpectrumMirror.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int tableSize = engine::frameSize;
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double unfadedShare = 0.9;   // the last tenth of every response fades out
} // namespace

bool isDesignableCurve (const float* correctionCurve)
{
    for (int k = 1; k < engine::nyquistBin; ++k)
        if (! std::isfinite (correctionCurve[k]))
            return false;

    return true;
}

std::vector<float> linearPhaseResponse (const float* correctionCurve, const juce::dsp::FFT& irFft)
{
    jassert (irFft.getSize() == engine::frameSize);

    // Bins 0 and 4096 stay zero: no gain at 0 Hz and at half the rate. The
    // curve's own upper half is not read; the spectrum is mirrored here.
    ComplexVector spectrum ((size_t) engine::frameSize);

    for (int k = 1; k < engine::nyquistBin; ++k)
        spectrum[(size_t) k] = { correctionCurve[k], 0.0f };

    engine::mirrorLowerHalf (spectrum.data());

    ComplexVector response ((size_t) engine::frameSize);
    irFft.perform (spectrum.data(), response.data(), true);   // JUCE scales the inverse by 1/N

    std::vector<float> rotated ((size_t) engine::frameSize);

    for (int n = 0; n < engine::frameSize; ++n)
        rotated[(size_t) n] = response[(size_t) ((n + engine::nyquistBin) % engine::frameSize)].real();

    return rotated;
}

float interpolateTable (const float* table, float position)
{
    jassert (position >= 0.0f && position < (float) tableSize);
    const auto i0 = (int) position;
    const auto i1 = (int) (position + 1.0f);
    const auto fraction = position - (float) i0;
    const auto j = i1 < tableSize ? i1 : i0;
    return (1.0f - fraction) * table[i0] + fraction * table[j];
}

std::vector<float> resampleResponse (const float* response, int sampleRate, int irSampleRate, int irLength)
{
    // Positions advance by repeated single-precision addition, not as k * step:
    // the accumulated rounding is part of the result. A rate that is not
    // positive stops the positions at once instead of reading outside the table.
    const auto step = (float) sampleRate / (float) irSampleRate;
    std::vector<float> resampled ((size_t) std::max (irLength, 0), 0.0f);
    auto position = 0.0f;

    for (size_t k = 0; k < resampled.size() && position >= 0.0f && position < (float) tableSize; ++k)
    {
        resampled[k] = interpolateTable (response, position);
        position += step;
    }

    return resampled;
}

int fadeOutStart (int irLength)
{
    return (int) ((double) irLength * unfadedShare);
}

void applyFadeOut (std::vector<float>& response)
{
    const auto length = (int) response.size();
    const auto start = fadeOutStart (length);
    const auto fadeLength = length - start;

    for (int k = start; k < length; ++k)
    {
        const auto share = (float) (k - start) / (float) fadeLength;
        const auto angle = (float) ((double) share * pi * 0.5);
        response[(size_t) k] = response[(size_t) k] * cosf (angle);
    }
}

float applyOutputLevel (std::vector<float>& response, bool normalizeOutput)
{
    if (response.empty())
        return 1.0f;

    // The largest value, not the largest magnitude: what the "Clipping" label shows.
    const auto peak = *std::max_element (response.begin(), response.end());

    if (normalizeOutput)
    {
        const auto gain = peak == 0.0f ? 1.0f : 1.0f / peak;

        for (auto& sample : response)
            sample = sample * gain;
    }

    return normalizeOutput || peak == 0.0f ? 1.0f : peak;
}

DesignedImpulseResponse designImpulseResponse (const float* correctionCurve,
                                               const ImpulseResponseSettings& settings,
                                               juce::dsp::FFT& irFft)
{
    jassert (settings.irLength > 0);

    // The transforms would spread any non-finite bin into a NaN first sample.
    if (! isDesignableCurve (correctionCurve))
        return {};

    // All five transforms on the engine's own object: another instance's design
    // never waits for this one.
    auto minimumPhase = makeMinimumPhase (linearPhaseResponse (correctionCurve, irFft), &irFft);

    if (std::isnan (minimumPhase[0]))
        return {};

    for (auto& sample : minimumPhase)
        if (! std::isfinite (sample))
            sample = 0.0f;

    DesignedImpulseResponse design;
    design.samples = resampleResponse (minimumPhase.data(), settings.sampleRate, settings.irSampleRate,
                                       settings.irLength);
    applyFadeOut (design.samples);

    design.peak = applyOutputLevel (design.samples, settings.normalizeOutput);
    return design;
}
