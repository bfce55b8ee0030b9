#pragma once

#include <cmath>
#include <complex>
#include <vector>

// The magnitude in dB of a response at one frequency, by a direct sum in double.
inline double decibelsAt (const std::vector<float>& h, double hz, int sampleRate)
{
    std::complex<double> sum;
    for (size_t n = 0; n < h.size(); ++n)
        sum += (double) h[n] * std::polar (1.0, -2.0 * M_PI * hz * (double) n / sampleRate);
    return 20.0 * std::log10 (std::abs (sum));
}
