#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

// Long-term level per band: the power of Hann-windowed 8192-point spectra,
// averaged over every whole frame fed in, summed over the bins between each
// centre's band edges (a third of an octave wide).
class BandLevels
{
public:
    BandLevels (double sampleRate, std::vector<double> bandCentres);

    void add (const float* samples, int count);
    void add (const juce::AudioBuffer<float>& audio); // the mean of its channels

    // Mean power per bin of each band, in dB.
    std::vector<double> levelsDb() const;

    const std::vector<double>& centres() const noexcept { return bandCentres; }

    // The third-octave centres 1000 x 2^(n/3) Hz within the limits.
    static std::vector<double> thirdOctaveCentres (double lowestHz, double highestHz);

    // The name such a band goes by: 50, 63, 80, 100, 125, 160, ... Hz.
    static int nominalFrequency (double centre);

private:
    static constexpr int order = 13, size = 1 << order;

    void analyse();

    double binHz;
    std::vector<double> bandCentres;
    juce::dsp::FFT fft { order };
    std::vector<float> frame = std::vector<float> (size);
    std::vector<double> power = std::vector<double> (size / 2 + 1);
    int fill = 0;
};
