#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

struct ImpulseResponseSettings
{
    int sampleRate = 48000;       // rate of the curve's bin grid
    int irSampleRate = 48000;     // rate of the result
    int irLength = 4096;          // samples in the result: 1024, 2048, 4096 or 8192
    bool normalizeOutput = false; // scale the result to a peak of 1
};

struct DesignedImpulseResponse
{
    std::vector<float> samples;   // irLength samples; empty when the design failed
    float peak = 0.0f;            // what the engine shows as irPeak; meaningless on failure
};

// Turns an 8192-bin correction curve into a faded minimum-phase impulse response:
// the linear-phase response of bins 1 to 4095 (0 Hz and half the rate forced to
// zero gain), made minimum-phase, resampled to the impulse-response rate, faded
// out over its last tenth, its signed peak measured and, if asked, normalised.
// irFft is the order-13 transform object the caller keeps for the inverse FFT.
//
// The design fails (empty samples) when the minimum-phase response starts with
// NaN. A curve with a non-finite bin among bins 1 to 4095 always ends that way
// (as while nothing is recorded, every 10 ms), so it is turned away before any
// transform.
DesignedImpulseResponse designImpulseResponse (const float* correctionCurve,
                                               const ImpulseResponseSettings& settings,
                                               juce::dsp::FFT& irFft);

// The steps of the design, each a function of its inputs.

// False when a bin among 1 to 4095 is NaN or infinite: such a curve cannot give a design.
bool isDesignableCurve (const float* correctionCurve);

// The zero-phase response of bins 1 to 4095 of the curve, rotated by half its
// length so that its symmetric centre lies at sample 4096: 8192 samples.
std::vector<float> linearPhaseResponse (const float* correctionCurve, const juce::dsp::FFT& irFft);

// The value at a position between 0 and 8191 of an 8192-value table, interpolated
// linearly; past the last value it holds that value.
float interpolateTable (const float* table, float position);

// The 8192-sample response at the curve's rate resampled to the impulse-response
// rate: irLength values, or fewer positions followed by zeros when the response
// runs out first (the curve's rate well above the impulse-response rate).
std::vector<float> resampleResponse (const float* response, int sampleRate, int irSampleRate, int irLength);

// Where the fade-out of a response of this length begins: 90 % into it, rounded down.
int fadeOutStart (int irLength);

// Fades the last tenth of the response out along a quarter cosine, from 1 at the
// fade start towards (but not reaching) 0 at the end.
void applyFadeOut (std::vector<float>& response);

// Measures the peak, the largest sample value (not the largest magnitude), and
// under "Normalized" scales the response by its reciprocal. Returns what the
// engine shows as `irPeak`: 1.0 when normalised or when the peak is 0.
float applyOutputLevel (std::vector<float>& response, bool normalizeOutput);
