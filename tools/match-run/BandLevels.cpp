/*
 * Accumulates long-term spectra. add copies samples into an 8192-sample frame, and each time the
 * frame fills, analyse windows and transforms it and adds its bin powers to a running sum.
 * levelsDb later averages those sums over each band's bins. Frames do not overlap, and samples
 * left in a partly filled frame never reach the sums.
 */
#include "BandLevels.h"

#include <cmath>

namespace
{
const double thirdOctave = std::pow (2.0, 1.0 / 3.0);
const double halfBand = std::pow (2.0, 1.0 / 6.0);
} // namespace

// One bin spans sampleRate/8192 Hz; at 48 kHz that is about 5.86 Hz.
BandLevels::BandLevels (double sampleRate, std::vector<double> centresToUse)
    : binHz (sampleRate / size), bandCentres (std::move (centresToUse))
{
}

void BandLevels::add (const float* x, int n)
{
    for (int i = 0; i < n; ++i)
    {
        frame[(size_t) fill++] = x[i];

        if (fill == size)
        {
            analyse();
            fill = 0;
        }
    }
}

void BandLevels::add (const juce::AudioBuffer<float>& audio)
{
    std::vector<float> mean ((size_t) audio.getNumSamples(), 0.0f);

    // Every channel is weighted by 1/channels, so a stereo pair becomes (L+R)/2 before analysis.
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        juce::FloatVectorOperations::addWithMultiply (mean.data(), audio.getReadPointer (ch),
                                                      1.0f / (float) audio.getNumChannels(), audio.getNumSamples());

    add (mean.data(), audio.getNumSamples());
}

std::vector<double> BandLevels::levelsDb() const
{
    std::vector<double> result;

    for (const auto centre : bandCentres)
    {
        // A band runs from centre/2^(1/6) to centre·2^(1/6), capped at the Nyquist bin. At 48 kHz
        // the 1 kHz band takes bins ceil(152.05) = 153 to floor(191.56) = 191, which is 39 bins.
        const auto lo = (int) std::ceil (centre / halfBand / binHz);
        const auto hi = std::min ((int) std::floor (centre * halfBand / binHz), size / 2);
        double sum = 0.0;

        for (int k = lo; k <= hi; ++k)
            sum += power[(size_t) k];

        // The divisor is at least 1, so a band with no whole bin sums nothing and gives log10(0).
        result.push_back (10.0 * std::log10 (sum / std::max (hi - lo + 1, 1)));
    }

    return result;
}

std::vector<double> BandLevels::thirdOctaveCentres (double lowestHz, double highestHz)
{
    std::vector<double> centres;

    // n from -30 to 15 covers 1000·2^(-10) ≈ 0.98 Hz to 1000·2^5 = 32 kHz. The 1% margin keeps a
    // centre that falls just beside a limit.
    for (int n = -30; n <= 15; ++n)
        if (const auto centre = 1000.0 * std::pow (thirdOctave, n); centre >= lowestHz * 0.99 && centre <= highestHz * 1.01)
            centres.push_back (centre);

    return centres;
}

int BandLevels::nominalFrequency (double centre)
{
    static constexpr int series[] = { 100, 125, 160, 200, 250, 315, 400, 500, 630, 800 };
    // For example, the centre 62.5 Hz gives n = -12 and decade = floor(-1.2) = -2. Index -12+20 =
    // 8 picks 630, and 630·10^-1 gives 63.
    const auto n = (int) std::lround (3.0 * std::log2 (centre / 1000.0));
    const auto decade = (int) std::floor (n / 10.0);
    return (int) std::lround (series[n - 10 * decade] * std::pow (10.0, decade + 1));
}

void BandLevels::analyse()
{
    std::vector<float> data (2 * size, 0.0f);

    for (int i = 0; i < size; ++i)
        data[(size_t) i] = frame[(size_t) i] * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size));

    // The transform needs a buffer of twice the frame size and leaves the magnitudes in bins 0 to
    // 4096, which are squared to get power.
    fft.performFrequencyOnlyForwardTransform (data.data());

    for (int k = 0; k <= size / 2; ++k)
        power[(size_t) k] += (double) data[(size_t) k] * data[(size_t) k];
}
