/*
 * Builds the default pair from a single pink-noise stream. Each sample goes unchanged into the
 * source and, through the peak and then the shelf, into the target, and both channels of each
 * buffer get the same value.
 */
#include "DemoSignals.h"

PeakAndShelf::PeakAndShelf (double sampleRate)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    // Q 1.4 gives a peak roughly one octave wide. Both gains are given in dB and turned into
    // linear factors.
    peak.coefficients = Coefficients::makePeakFilter (sampleRate, 2000.0f, 1.4f, juce::Decibels::decibelsToGain (8.0f));
    shelf.coefficients = Coefficients::makeHighShelf (sampleRate, 8000.0f, 0.7f, juce::Decibels::decibelsToGain (-6.0f));
}

SignalPair makeDefaultSignals (double sampleRate, int numSamples, unsigned seed)
{
    SignalPair pair { juce::AudioBuffer<float> (2, numSamples), juce::AudioBuffer<float> (2, numSamples), sampleRate };
    // The same seed reproduces the same pair sample for sample.
    PinkNoise noise (seed);
    PeakAndShelf filter (sampleRate);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = noise.next();
        const auto y = filter.process (x);

        for (int ch = 0; ch < 2; ++ch)
        {
            pair.source.setSample (ch, i, x);
            pair.target.setSample (ch, i, y);
        }
    }

    return pair;
}
