#include "engine/ImpulseResponseDesign.h"
#include "common/FlatSourceCurve.h"
#include "common/ResponseLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// How far does a change of one unit in the last place (ulp) of the correction
// curve move the designed response at 30 Hz? The linear-phase response's
// spectrum is forced to zero at bins 0 and 4096, and what rounding leaves there
// moves by a large factor with any ulp of the curve; the minimum-phase step must
// not let those values reach the lowest frequencies.
//
// For each "IR Length", at 48 kHz, with a target lifted at 1 kHz and dipped at
// 6 kHz against a flat source, "Smooth" 0.1: the change in dB of the response's
// magnitude at 30 Hz when
//   every bin of the curve moves up by one ulp,
//   one bin moves up by one ulp (the largest over every 8th bin of 1 to 4095),
//   "Smooth" is 0x3dcccccd (0.1 as a host sends it) instead of 0x3dcccccc (as held).
//
// build/release/tools/ulp-sensitivity/varnelle_ulp_sensitivity

namespace
{
constexpr int rate = 48000;

std::vector<float> curveFor (float smooth)
{
    std::vector<float> target ((size_t) engine::frameSize);

    for (int k = 0; k <= engine::nyquistBin; ++k)
    {
        const auto octaves = std::log2 (std::max (1.0, (double) k * rate / engine::frameSize));
        const auto db = 9.0 * std::exp (-std::pow (octaves - std::log2 (1000.0), 2.0))
                        - 7.0 * std::exp (-4.0 * std::pow (octaves - std::log2 (6000.0), 2.0));
        target[(size_t) k] = target[(size_t) ((engine::frameSize - k) % engine::frameSize)] = (float) std::pow (10.0, db / 20.0);
    }

    return curveAgainstFlatSource (target, smooth, 1.0f, rate);
}

double changeAt30Hz (const std::vector<float>& a, const std::vector<float>& b, int irLength, juce::dsp::FFT& fft)
{
    const ImpulseResponseSettings settings { rate, rate, irLength, false };
    const auto ha = designImpulseResponse (a.data(), settings, fft).samples;
    const auto hb = designImpulseResponse (b.data(), settings, fft).samples;
    return decibelsAt (hb, 30.0, rate) - decibelsAt (ha, 30.0, rate);
}

std::vector<float> oneUlpUp (std::vector<float> curve, int from, int to)
{
    for (int k = from; k <= to; ++k)
    {
        curve[(size_t) k] = std::nextafter (curve[(size_t) k], INFINITY);
        if (k > 0 && k < engine::nyquistBin)
            curve[(size_t) (engine::frameSize - k)] = curve[(size_t) k];
    }
    return curve;
}
} // namespace

int main()
{
    juce::dsp::FFT fft (engine::fftOrder);
    const auto curve = curveFor (0.1f);
    float hostSmooth = 0.1f, heldSmooth;
    std::memcpy (&heldSmooth, "\xcc\xcc\xcc\x3d", 4);
    const auto heldCurve = curveFor (heldSmooth);
    const auto hostCurve = curveFor (hostSmooth);

    std::printf ("%9s  %22s  %22s  %22s\n", "IR Length", "all bins +1 ulp (dB)", "one bin +1 ulp (dB)", "Smooth 1 ulp (dB)");

    for (const int irLength : { 1024, 2048, 4096, 8192 })
    {
        const auto all = changeAt30Hz (curve, oneUlpUp (curve, 0, engine::nyquistBin), irLength, fft);
        double worstSingle = 0.0;
        int worstBin = 0;

        for (int k = 1; k < engine::nyquistBin; k += 8)
        {
            const auto change = changeAt30Hz (curve, oneUlpUp (curve, k, k), irLength, fft);
            if (std::abs (change) > std::abs (worstSingle))
            {
                worstSingle = change;
                worstBin = k;
            }
        }

        std::printf ("%9d  %22.4f  %15.4f (bin %4d)  %22.4f\n", irLength, all, worstSingle, worstBin,
                     changeAt30Hz (heldCurve, hostCurve, irLength, fft));
    }

    return 0;
}
