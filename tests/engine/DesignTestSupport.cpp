#include "DesignTestSupport.h"

#include <cmath>
#include <cstring>
#include <random>

namespace designtest
{
namespace
{
constexpr double pi = 3.141592653589793;
}

std::vector<float> mirroredSpectrum (const std::function<float (int)>& gain)
{
    std::vector<float> spectrum ((size_t) frameSize, 0.0f);

    for (int k = 0; k <= nyquistBin; ++k)
        spectrum[(size_t) k] = gain (k);

    for (int k = 1; k < nyquistBin; ++k)
        spectrum[(size_t) (frameSize - k)] = spectrum[(size_t) k];

    return spectrum;
}

std::vector<float> spectrumFromDecibels (int sampleRate, const std::function<double (double)>& decibels)
{
    return mirroredSpectrum ([&] (int bin)
    {
        const auto hz = (double) bin * sampleRate / frameSize;
        return (float) std::pow (10.0, decibels (hz) / 20.0);
    });
}

std::vector<float> randomValues (size_t count, float low, float high, uint32_t seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (low, high);
    std::vector<float> values (count);

    for (auto& value : values)
        value = distribution (generator);

    return values;
}

std::vector<std::complex<double>> referenceFft (std::vector<std::complex<double>> x, bool inverse)
{
    const auto n = x.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;

        for (; j & bit; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (x[i], x[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto angle = (inverse ? 2.0 : -2.0) * pi / (double) length;

        for (size_t start = 0; start < n; start += length)
        {
            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto twiddle = std::polar (1.0, angle * (double) k);
                const auto a = x[start + k];
                const auto b = x[start + k + length / 2] * twiddle;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }

    if (inverse)
        for (auto& value : x)
            value /= (double) n;

    return x;
}

std::vector<std::complex<double>> referenceFft (const std::vector<float>& realSignal)
{
    std::vector<std::complex<double>> x (realSignal.size());

    for (size_t i = 0; i < x.size(); ++i)
        x[i] = realSignal[i];

    return referenceFft (std::move (x), false);
}

uint32_t bitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

bool sameFloat (float a, float b)
{
    return (std::isnan (a) && std::isnan (b)) || bitsOf (a) == bitsOf (b);
}

int firstDifference (const float* a, const float* b, int count)
{
    for (int i = 0; i < count; ++i)
        if (! sameFloat (a[i], b[i]))
            return i;

    return -1;
}
} // namespace designtest
