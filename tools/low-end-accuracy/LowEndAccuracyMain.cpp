#include "engine/ImpulseResponseDesign.h"
#include "common/FlatSourceCurve.h"
#include "common/ResponseLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

// Does the designed filter's low end follow the correction curve, and does it
// hold still while "Amount" moves? At 48 kHz, with three targets against a flat
// source ("Smooth" 0.1) and "Amount" at 0.98, 0.99 and 1.0, for each "IR Length":
//   the largest distance in dB between the response and the curve at 20-60 Hz
//   and at 20-200 Hz, both taken relative to 1 kHz (as a normalised output is);
//   the largest change in dB at 20-200 Hz between neighbouring "Amount" values;
//   and, for a flat curve (every bin 1.0), the largest distance from flat at
//   20 Hz-20 kHz.
//
// build/release/tools/low-end-accuracy/varnelle_low_end_accuracy

namespace
{
constexpr int rate = 48000;

struct Target
{
    const char* name;
    std::function<double (double hz)> decibels;
};

double octavesFrom (double hz, double reference) { return std::log2 (std::max (hz, 1.0) / reference); }

const Target targets[] = {
    { "low shelf +6 dB", [] (double hz) { return 6.0 / (1.0 + std::pow (hz / 100.0, 2.0)); } },
    { "bass bump +8 dB at 60 Hz", [] (double hz) { return 8.0 * std::exp (-std::pow (octavesFrom (hz, 60.0), 2.0)); } },
    { "tilt -3 dB/oct, 1 kHz lift", [] (double hz)
      { return -3.0 * octavesFrom (hz, 1000.0) + 6.0 * std::exp (-std::pow (octavesFrom (hz, 1000.0), 2.0)); } },
};

std::vector<float> curveFor (const Target& target, float amount)
{
    std::vector<float> targetSum ((size_t) engine::frameSize);

    for (int k = 0; k <= engine::nyquistBin; ++k)
        targetSum[(size_t) k] = targetSum[(size_t) ((engine::frameSize - k) % engine::frameSize)]
            = (float) std::pow (10.0, target.decibels ((double) k * rate / engine::frameSize) / 20.0);

    return curveAgainstFlatSource (targetSum, 0.1f, amount, rate);
}

// The curve's level in dB at a frequency, between its bins.
double curveDecibelsAt (const std::vector<float>& curve, double hz)
{
    const auto position = hz * engine::frameSize / rate;
    const auto below = (size_t) position;
    const auto fraction = position - (double) below;
    return 20.0 * std::log10 ((1.0 - fraction) * curve[below] + fraction * curve[below + 1]);
}

// Frequencies spaced a twenty-fourth of an octave apart.
std::vector<double> frequencies (double from, double to)
{
    std::vector<double> result;
    for (auto hz = from; hz <= to * 1.0001; hz *= std::pow (2.0, 1.0 / 24.0))
        result.push_back (hz);
    return result;
}

std::vector<double> responseDecibels (const std::vector<float>& h, const std::vector<double>& at)
{
    std::vector<double> result;
    for (const auto hz : at)
        result.push_back (decibelsAt (h, hz, rate) - decibelsAt (h, 1000.0, rate));
    return result;
}

double largestError (const std::vector<float>& h, const std::vector<float>& curve, double from, double to)
{
    const auto at = frequencies (from, to);
    const auto response = responseDecibels (h, at);
    const auto reference = curveDecibelsAt (curve, 1000.0);
    auto largest = 0.0;

    for (size_t i = 0; i < at.size(); ++i)
        largest = std::max (largest, std::abs (response[i] - (curveDecibelsAt (curve, at[i]) - reference)));

    return largest;
}

double largestChange (const std::vector<float>& a, const std::vector<float>& b, double from, double to)
{
    const auto at = frequencies (from, to);
    const auto levelsA = responseDecibels (a, at), levelsB = responseDecibels (b, at);
    auto largest = 0.0;

    for (size_t i = 0; i < at.size(); ++i)
        largest = std::max (largest, std::abs (levelsA[i] - levelsB[i]));

    return largest;
}
} // namespace

int main()
{
    juce::dsp::FFT fft (engine::fftOrder);
    const float amounts[] = { 0.98f, 0.99f, 1.0f };
    const std::vector<float> flat ((size_t) engine::frameSize, 1.0f);

    std::printf ("%9s  %18s  %19s  %24s  %20s\n", "IR Length", "error 20-60 Hz", "error 20-200 Hz",
                 "Amount step, 20-200 Hz", "flat, 20 Hz-20 kHz");

    for (const int irLength : { 1024, 2048, 4096, 8192 })
    {
        const ImpulseResponseSettings settings { rate, rate, irLength, false };
        double lowError = 0.0, bandError = 0.0, step = 0.0;

        for (const auto& target : targets)
        {
            std::vector<float> previous;

            for (const auto amount : amounts)
            {
                const auto curve = curveFor (target, amount);
                const auto h = designImpulseResponse (curve.data(), settings, fft).samples;
                lowError = std::max (lowError, largestError (h, curve, 20.0, 60.0));
                bandError = std::max (bandError, largestError (h, curve, 20.0, 200.0));

                if (! previous.empty())
                    step = std::max (step, largestChange (previous, h, 20.0, 200.0));

                previous = h;
            }
        }

        const auto flatResponse = designImpulseResponse (flat.data(), settings, fft).samples;
        std::printf ("%9d  %15.2f dB  %16.2f dB  %21.2f dB  %17.2f dB\n", irLength, lowError, bandError, step,
                     largestError (flatResponse, flat, 20.0, 20000.0));
    }

    return 0;
}
