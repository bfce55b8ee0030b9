#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <random>

// The two sounds of the default match: pink noise through a peak and a shelf as
// the target, the same noise plain as the source.

// Pink noise by Paul Kellet's economical filter over white noise.
class PinkNoise
{
public:
    explicit PinkNoise (unsigned seed) : rng (seed) {}

    float next()
    {
        const auto white = dist (rng);
        b0 = 0.99765f * b0 + white * 0.0990460f;
        b1 = 0.96300f * b1 + white * 0.2965164f;
        b2 = 0.57000f * b2 + white * 1.0526913f;
        return 0.1f * (b0 + b1 + b2 + white * 0.1848f);
    }

private:
    std::mt19937 rng;
    std::uniform_real_distribution<float> dist { -1.0f, 1.0f };
    float b0 = 0, b1 = 0, b2 = 0;
};

// A +8 dB peak at 2 kHz, one octave wide, then a -6 dB shelf above 8 kHz.
class PeakAndShelf
{
public:
    explicit PeakAndShelf (double sampleRate);

    float process (float x) { return shelf.processSample (peak.processSample (x)); }

private:
    juce::dsp::IIR::Filter<float> peak, shelf;
};

struct SignalPair
{
    juce::AudioBuffer<float> target, source; // the same length, two channels alike
    double sampleRate = 48000.0;
};

// numSamples of the noise from the seed: the target through the peak and the
// shelf, the source plain.
SignalPair makeDefaultSignals (double sampleRate, int numSamples, unsigned seed);
