/*
 * Builds the inputs and yardsticks for the engine's design tests: mirrored spectra from a gain per
 * bin or per Hz, seeded random data, a plain double-precision FFT, and step-by-step versions of
 * the spectral smoothing and the correction curve. correctionCurveStepByStep forms the
 * target-to-source ratio, passes it through smoothSpectrumStepByStep, shapes the low and high
 * edges and blends by the amount, writing both halves of an 8192-bin curve. sameFloat and
 * firstDifference compare by bit pattern so tests can demand exact agreement.
 */
#include "DesignTestSupport.h"

#include <algorithm>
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
    // Every bin starts at 0; the loops below write all of them, bins 0 and 4096 being the two
    // without a mirror partner.
    std::vector<float> spectrum ((size_t) frameSize, 0.0f);

    for (int k = 0; k <= nyquistBin; ++k)
        spectrum[(size_t) k] = gain (k);

    // Copies bins 1 to 4095 into 8191 down to 4097, so bin k and bin 8192 - k hold the same gain,
    // as in a real signal's magnitude spectrum.
    for (int k = 1; k < nyquistBin; ++k)
        spectrum[(size_t) (frameSize - k)] = spectrum[(size_t) k];

    return spectrum;
}

std::vector<float> spectrumFromDecibels (int sampleRate, const std::function<double (double)>& decibels)
{
    return mirroredSpectrum ([&] (int bin)
    {
        // Bin centre in Hz: at 48000, bin 1 is 48000 / 8192 = 5.859375 Hz and bin 4096 is 24000
        // Hz.
        const auto hz = (double) bin * sampleRate / frameSize;
        // Decibels to linear gain: +6 dB gives about 1.995, 0 dB gives 1.
        return (float) std::pow (10.0, decibels (hz) / 20.0);
    });
}

std::vector<float> randomValues (size_t count, float low, float high, uint32_t seed)
{
    // A fixed seed gives the same sequence on every call with that seed, so each run sees the same
    // values.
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

    // Bit-reversal permutation, for a power-of-two n; with n = 8, i = 1 pairs with j = 4 and i = 3
    // with j = 6, and only i < j swaps so each pair swaps once.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;

        for (; j & bit; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (x[i], x[j]);
    }

    // Butterflies on blocks of 2, 4, ... n; the angle's sign picks the forward (-) or inverse (+)
    // exponent.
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

    // Only the inverse is scaled by 1/n, so a forward pass followed by an inverse returns the
    // input.
    if (inverse)
        for (auto& value : x)
            value /= (double) n;

    return x;
}

std::vector<std::complex<double>> referenceFft (const std::vector<float>& realSignal)
{
    std::vector<std::complex<double>> x (realSignal.size());

    // Real samples get a zero imaginary part before the forward transform.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = realSignal[i];

    return referenceFft (std::move (x), false);
}

void smoothSpectrumStepByStep (float amount, const float* in, float* out)
{
    for (int i = 0; i < nyquistBin; ++i)
    {
        // Kernel half-width grows with log2 of the bin number: with amount 0.5, bin 15 gives 2 ×
        // log2 16 = 8.
        const auto width = (amount * 4.0f) * log2f ((float) (i + 1));

        // A width of 1 or less, or a NaN width, copies the bin unchanged.
        if (! (width > 1.0f))
        {
            out[i] = in[i];
        }
        else
        {
            float weights[99];
            int taps = 0;

            // Raised-cosine taps while j·π/width stays within π, at most 99; a width of 8.5 gives
            // 8 taps falling from near 1 towards 0.
            for (int j = 1; j <= 99; ++j)
            {
                const auto angle = (float) (((double) j * pi) / (double) width);

                if ((double) angle > pi)
                    break;

                weights[taps++] = (cosf (angle) + 1.0f) * 0.5f;
            }

            auto sum = in[i];
            auto norm = 1.0f;

            for (int j = 1; j <= taps; ++j)
            {
                // Lower neighbours below bin 0 reuse bin 0; the upper neighbour reaches at most
                // 4095 + 99 = 4194, inside the 8192-bin frame.
                sum += (in[std::max (i - j, 0)] + in[i + j]) * weights[j - 1];
                // The centre weighs 1 and each tap counts on both sides, so dividing by norm gives
                // a weighted average.
                norm += weights[j - 1] + weights[j - 1];
            }

            out[i] = sum / norm;
        }

        // Mirrors into the upper half; out[4096] is not written here.
        if (i >= 1)
            out[frameSize - i] = out[i];
    }
}

void correctionCurveStepByStep (const CorrectionCurveInputs& inputs, float* curve)
{
    std::vector<float> ratio ((size_t) frameSize, 0.0f), smoothed ((size_t) frameSize, 0.0f), result ((size_t) frameSize, 0.0f);
    // Average gain per block for target and source.
    const auto gT = inputs.targetGain / (float) inputs.targetBlockCount;
    const auto gS = inputs.sourceGain / (float) inputs.sourceBlockCount;

    // With no source blocks the ratio is the target alone.
    for (int k = 0; k < frameSize; ++k)
        ratio[(size_t) k] = inputs.sourceBlockCount != 0 ? (gT * inputs.targetSum[k]) / (gS * inputs.sourceSum[k])
                                                         : gT * inputs.targetSum[k];

    smoothSpectrumStepByStep (inputs.smoothAmount, ratio.data(), smoothed.data());

    // Hz per bin, and a log-frequency axis on which 30 Hz maps to 0 and 22000 Hz to 1.
    const auto binHz = (float) inputs.sampleRate * (1.0f / 8192.0f);
    const auto t = log10f (30.0f) / log10f (22000.0f);
    auto axis = [t] (float x) { return (log10f (x) / log10f (22000.0f) - t) / (1.0f - t); };
    const auto lo = inputs.lowsHz * 0.5f;
    const auto hi2 = inputs.highsHz + inputs.highsHz;

    for (int i = 0; i < nyquistBin; ++i)
    {
        const auto f = (float) i * binHz;
        const auto s = smoothed[(size_t) i];
        float m;

        // Low edge: unity at or below lowsHz / 2, the full smoothed gain from lowsHz up, and
        // between them s raised to u, u running 0 to 1 on the log axis; with lowsHz 100, about
        // 70.7 Hz gives u = 0.5, so s = 4 becomes 2.
        if (lo >= f)
            m = 1.0f;
        else if (inputs.lowsHz > f)
        {
            const auto u = (axis (f) - axis (lo)) / (axis (inputs.lowsHz) - axis (lo));
            m = powf (10.0f, (u * (log10f (s) * 20.0f)) * 0.05f);
        }
        else
            m = s;

        // High edge does the reverse: untouched up to highsHz, m raised to 1 - v between highsHz
        // and twice it, unity above.
        if (inputs.highsHz >= f)
        {
        }
        else if (hi2 > f)
        {
            const auto v = (axis (f) - axis (inputs.highsHz)) / (axis (hi2) - axis (inputs.highsHz));
            m = powf (10.0f, ((1.0f - v) * (log10f (m) * 20.0f)) * 0.05f);
        }
        else
            m = 1.0f;

        result[(size_t) i] = m;

        if (i >= 1)
            result[(size_t) (frameSize - i)] = m;
    }

    // Linear blend towards unity: amount 0.5 turns 3 into 2, amount 0 makes every bin 1.
    const auto d = 1.0f - inputs.amount;

    for (int i = 0; i < nyquistBin; ++i)
    {
        result[(size_t) i] = inputs.amount * result[(size_t) i] + d;

        if (i >= 1)
            result[(size_t) (frameSize - i)] = result[(size_t) i];
    }

    // The Nyquist bin, which neither loop writes, is set to unity.
    result[(size_t) nyquistBin] = 1.0f;
    std::copy (result.begin(), result.end(), curve);
}

uint32_t bitsOf (float value)
{
    uint32_t bits;
    // memcpy reads the float's bit pattern without breaking aliasing rules.
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

bool sameFloat (float a, float b)
{
    // Bit equality tells +0 from -0, while any two NaNs match whatever their payloads.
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
