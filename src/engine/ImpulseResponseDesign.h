#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

struct ImpulseResponseSettings
{
    int sampleRate = 48000;       // rate of the curve's bin grid
    int irSampleRate = 48000;     // rate of the result
    int irLength = 4096;          // samples in the result
    bool normalizeOutput = false; // scale the result to a peak of 1
};

struct DesignedImpulseResponse
{
    std::vector<float> samples;   // irLength samples; empty when the design failed
    float peak = 0.0f;            // what the engine shows as irPeak; meaningless on failure
};

// Turns an 8192-bin correction curve into a faded minimum-phase impulse response.
// irFft is the order-13 transform object the caller keeps for the inverse FFT.
DesignedImpulseResponse designImpulseResponse (const float* correctionCurve,
                                               const ImpulseResponseSettings& settings,
                                               juce::dsp::FFT& irFft);
