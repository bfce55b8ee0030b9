#include "engine/ImpulseResponseDesign.h"
#include "engine/SpectralOps.h"

#include "DesignTestSupport.h"
#include "common/FlatSourceCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

// What the design promises, tested on its meaning: the impulse response has the
// magnitude response of the correction curve and is minimum-phase (its energy
// comes as early as any response of that magnitude allows, and its complex
// cepstrum is causal). Measured with an independent double-precision FFT.

using namespace designtest;

namespace
{
constexpr double pi = 3.141592653589793;
constexpr int rate = 48000;

double octavesFrom (double hz, double reference) { return std::log2 (std::max (hz, 1.0) / reference); }

struct NamedCurve
{
    const char* name;
    std::vector<float> curve;
};

std::vector<NamedCurve> designedCurves()
{
    return {
        { "tilt up", spectrumFromDecibels (rate, [] (double hz) { return std::clamp (1.0 * octavesFrom (hz, 1000.0), -6.0, 6.0); }) },
        { "tilt down", spectrumFromDecibels (rate, [] (double hz) { return std::clamp (-1.5 * octavesFrom (hz, 500.0), -9.0, 9.0); }) },
        { "notch", spectrumFromDecibels (rate, [] (double hz)
          {
              const auto o = octavesFrom (hz, 1000.0) / 0.1;
              return -30.0 * std::exp (-o * o);
          }) },
        { "steep band", spectrumFromDecibels (rate, [] (double hz)
          {
              const auto rise = 1.0 / (1.0 + std::exp (-octavesFrom (hz, 500.0) / 0.02));
              const auto fall = 1.0 / (1.0 + std::exp (octavesFrom (hz, 2000.0) / 0.02));
              return 12.0 * rise * fall;
          }) },
        { "40 dB range", spectrumFromDecibels (rate, [] (double hz) { return std::clamp (4.0 * octavesFrom (hz, 640.0), -20.0, 20.0); }) },
    };
}

std::vector<float> minimumPhaseOf (const std::vector<float>& curve)
{
    static juce::dsp::FFT irFft (13);
    return makeMinimumPhase (linearPhaseResponse (curve.data(), irFft));
}

std::vector<float> linearPhaseOf (const std::vector<float>& curve)
{
    static juce::dsp::FFT irFft (13);
    return linearPhaseResponse (curve.data(), irFft);
}

// Energy in the first K + 1 samples, for every K.
std::vector<double> partialEnergies (const std::vector<float>& signal)
{
    std::vector<double> energies (signal.size());
    auto sum = 0.0;

    for (size_t n = 0; n < signal.size(); ++n)
        energies[n] = sum += (double) signal[n] * signal[n];

    return energies;
}

// The sample index around which the energy lies, weighted by energy.
double energyCentroid (const std::vector<float>& signal)
{
    auto weighted = 0.0, total = 0.0;

    for (size_t n = 0; n < signal.size(); ++n)
    {
        weighted += (double) n * signal[n] * signal[n];
        total += (double) signal[n] * signal[n];
    }

    return weighted / total;
}

// The same magnitude response, every zero mirrored out of the unit circle: the signal backwards.
std::vector<float> maximumPhaseTwin (const std::vector<float>& signal)
{
    std::vector<float> reversed (signal.size());

    for (size_t n = 0; n < signal.size(); ++n)
        reversed[n] = signal[(signal.size() - n) % signal.size()];

    return reversed;
}

// The complex cepstrum IDFT (log X + i unwrap (arg X)) of the signal weighted by
// 0.999^n, which moves every zero just inside its radius. The design pins zeros
// onto the unit circle at 0 Hz and at half the rate, where the unweighted
// cepstrum is not defined; weighted, a minimum-phase signal keeps all its zeros
// strictly inside and its cepstrum is causal. Returns the energy of the
// anticausal half (n = N/2 + 1 .. N - 1) relative to the causal half (n = 1 .. N/2 - 1).
double anticausalCepstrumShare (const std::vector<float>& signal)
{
    constexpr double weight = 0.999;
    std::vector<std::complex<double>> weighted (signal.size());

    for (size_t n = 0; n < signal.size(); ++n)
        weighted[n] = signal[n] * std::pow (weight, (double) n);

    const auto spectrum = referenceFft (std::move (weighted), false);
    const auto length = spectrum.size();
    std::vector<std::complex<double>> logSpectrum (length);
    auto previousPhase = 0.0, unwrapped = 0.0;

    for (size_t k = 0; k < length; ++k)
    {
        const auto phase = std::arg (spectrum[k]);
        auto step = phase - previousPhase;
        step -= 2.0 * pi * std::round (step / (2.0 * pi));
        unwrapped = k == 0 ? phase : unwrapped + step;
        previousPhase = phase;
        logSpectrum[k] = { std::log (std::abs (spectrum[k])), unwrapped };
    }

    const auto cepstrum = referenceFft (std::move (logSpectrum), true);
    auto causal = 0.0, anticausal = 0.0;

    for (size_t n = 1; n < length / 2; ++n)
    {
        causal += std::norm (cepstrum[n]);
        anticausal += std::norm (cepstrum[length - n]);
    }

    return anticausal / causal;
}
} // namespace

TEST (MinimumPhase, MagnitudeResponseIsTheCurve)
{
    // Bins 1 to 4095 within 0.001 dB; bins 0 and 4096, forced to zero gain, at
    // most 1e-5 of the largest gain (what is left there is rounding).
    for (const auto& [name, curve] : designedCurves())
    {
        const auto spectrum = referenceFft (minimumPhaseOf (curve));
        const auto largest = *std::max_element (curve.begin(), curve.end());

        for (int k = 1; k < nyquistBin; ++k)
            ASSERT_NEAR (20.0 * std::log10 (std::abs (spectrum[(size_t) k]) / curve[(size_t) k]), 0.0, 1.0e-3)
                << name << ", bin " << k;

        EXPECT_LT (std::abs (spectrum[0]), 1.0e-5 * largest) << name;
        EXPECT_LT (std::abs (spectrum[(size_t) nyquistBin]), 1.0e-5 * largest) << name;
    }
}

TEST (MinimumPhase, EnergyComesFirst)
{
    // Of all responses with this magnitude, a minimum-phase one gathers its energy
    // fastest: ahead of its maximum-phase twin at every sample, ahead of the
    // linear-phase response all the way to that response's centre, and centred
    // within the first twentieth of the linear-phase response's delay.
    for (const auto& [name, curve] : designedCurves())
    {
        const auto minimumPhase = minimumPhaseOf (curve);
        const auto linearPhase = linearPhaseOf (curve);
        const auto ours = partialEnergies (minimumPhase);
        const auto linear = partialEnergies (linearPhase);
        const auto twin = partialEnergies (maximumPhaseTwin (minimumPhase));
        const auto tolerance = 1.0e-6 * ours.back();

        for (int n = 0; n < frameSize; ++n)
        {
            ASSERT_GE (ours[(size_t) n], twin[(size_t) n] - tolerance) << name << ", sample " << n;

            if (n < nyquistBin)
            {
                ASSERT_GE (ours[(size_t) n], linear[(size_t) n] - tolerance) << name << ", sample " << n;
            }
        }

        EXPECT_NEAR (linear.back(), ours.back(), 1.0e-4 * ours.back()) << name;
        EXPECT_LT (energyCentroid (minimumPhase), 0.05 * energyCentroid (linearPhase)) << name;
    }
}

TEST (MinimumPhase, CepstrumIsCausal)
{
    for (const auto& [name, curve] : designedCurves())
    {
        EXPECT_LT (anticausalCepstrumShare (minimumPhaseOf (curve)), 1.0e-3) << name;

        // The measure tells the difference: the linear-phase response fails it.
        EXPECT_GT (anticausalCepstrumShare (linearPhaseOf (curve)), 0.1) << name;
    }
}

TEST (MinimumPhase, FullLengthDesignKeepsTheCurveInTheAudibleBand)
{
    // The whole design at equal rates and 8192 samples: only the fade-out of the
    // last tenth changes the response, by less than 0.75 dB from 50 Hz to 20 kHz.
    // (Shorter responses cut off the long ringing of the zeros at 0 Hz and at half
    // the rate and stray further from the curve.)
    juce::dsp::FFT irFft (13);
    ImpulseResponseSettings settings;
    settings.sampleRate = rate;
    settings.irSampleRate = rate;
    settings.irLength = frameSize;

    for (const auto& [name, curve] : designedCurves())
    {
        const auto design = designImpulseResponse (curve.data(), settings, irFft);
        ASSERT_EQ (design.samples.size(), (size_t) frameSize) << name;
        const auto spectrum = referenceFft (design.samples);

        for (int k = 1; k < nyquistBin; ++k)
        {
            const auto hz = (double) k * rate / frameSize;

            if (hz >= 50.0 && hz <= 20000.0)
            {
                ASSERT_NEAR (20.0 * std::log10 (std::abs (spectrum[(size_t) k]) / curve[(size_t) k]), 0.0, 0.75)
                    << name << ", bin " << k;
            }
        }
    }
}

namespace
{
constexpr int designLengths[] = { 1024, 4096, 8192 };

// A correction curve as the engine makes it: a target shaped in dB against a flat source.
std::vector<float> correctionCurveFor (const std::function<double (double hz)>& targetDecibels, float amount)
{
    return curveAgainstFlatSource (spectrumFromDecibels (rate, targetDecibels), 0.0f, amount, rate);
}

// The designed response's level in dB at bins 0 to 4096 of the 8192-point grid
// (the response zero-padded), at equal rates and unnormalised.
std::vector<double> designedDecibels (const std::vector<float>& curve, int irLength)
{
    static juce::dsp::FFT irFft (13);
    const auto design = designImpulseResponse (curve.data(), { rate, rate, irLength, false }, irFft);
    std::vector<float> padded ((size_t) frameSize, 0.0f);
    std::copy (design.samples.begin(), design.samples.end(), padded.begin());
    const auto spectrum = referenceFft (padded);
    std::vector<double> decibels ((size_t) nyquistBin + 1);

    for (size_t k = 0; k < decibels.size(); ++k)
        decibels[k] = 20.0 * std::log10 (std::abs (spectrum[k]));

    return decibels;
}

int binOf (double hz) { return (int) std::ceil (hz * frameSize / rate); }

// The largest distance in dB between two level lists over the bins from one frequency to another.
double largestDistance (const std::vector<double>& a, const std::vector<double>& b, double fromHz, double toHz)
{
    auto largest = 0.0;

    for (auto k = binOf (fromHz); k * rate <= toHz * frameSize; ++k)
        largest = std::max (largest, std::abs (a[(size_t) k] - b[(size_t) k]));

    return largest;
}

std::vector<double> decibelsOf (const std::vector<float>& curve)
{
    std::vector<double> decibels ((size_t) nyquistBin + 1);

    for (size_t k = 0; k < decibels.size(); ++k)
        decibels[k] = 20.0 * std::log10 ((double) curve[k]);

    return decibels;
}
} // namespace

TEST (MinimumPhase, FlatCurveGivesAFlatResponseAtEveryLength)
{
    // Zero gain is forced at 0 Hz and at half the rate; the rounding left there
    // must not tilt the phase, or the cut-off response loses its low end.
    const auto flat = mirroredSpectrum ([] (int) { return 1.0f; });

    for (const auto irLength : designLengths)
        EXPECT_LT (largestDistance (designedDecibels (flat, irLength), decibelsOf (flat), 20.0, 20000.0), 0.5)
            << irLength << " samples";
}

TEST (MinimumPhase, LowEndFollowsTheCurveAndHoldsStill)
{
    // At 20 to 200 Hz, every length follows the curve within 2.5 dB, and neither
    // one ulp of a single bin of the curve nor a step of "Amount" by 0.0001 moves
    // the response there by more than 0.1 dB.
    const struct
    {
        const char* name;
        std::function<double (double)> targetDecibels;
    } shapes[] = {
        { "low shelf", [] (double hz) { return 6.0 / (1.0 + std::pow (hz / 100.0, 2.0)); } },
        { "bass bump", [] (double hz) { return 8.0 * std::exp (-std::pow (std::log2 (std::max (hz, 1.0) / 60.0), 2.0)); } },
    };
    const int nudgedBins[] = { 1, 2, 3, 4, 5, 8, 17, 64, 511, 2048, 4095 };

    for (const auto& shape : shapes)
    {
        const auto curve = correctionCurveFor (shape.targetDecibels, 0.99f);
        const auto nudgedAmount = correctionCurveFor (shape.targetDecibels, 0.9901f);

        for (const auto irLength : designLengths)
        {
            const auto designed = designedDecibels (curve, irLength);
            const auto where = std::string (shape.name) + ", " + std::to_string (irLength) + " samples";
            EXPECT_LT (largestDistance (designed, decibelsOf (curve), 20.0, 200.0), 2.5) << where;
            EXPECT_LT (largestDistance (designed, designedDecibels (nudgedAmount, irLength), 20.0, 200.0), 0.1)
                << where << ", Amount + 0.0001";

            for (const auto bin : nudgedBins)
            {
                auto nudged = curve;
                nudged[(size_t) bin] = nudged[(size_t) (frameSize - bin)] = std::nextafter (curve[(size_t) bin], INFINITY);
                EXPECT_LT (largestDistance (designed, designedDecibels (nudged, irLength), 20.0, 200.0), 0.1)
                    << where << ", bin " << bin << " + 1 ulp";
            }
        }
    }
}
