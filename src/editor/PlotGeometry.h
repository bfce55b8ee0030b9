#pragma once

#include <juce_graphics/juce_graphics.h>

// The frequency plot's mathematics, apart from any component: where a
// frequency, a level or an impulse-response sample lands in a plot of width w
// and height h, which bins are drawn, and the paths that join them. Single
// precision where the plot computes in single precision; the pixel positions
// depend on it.
namespace plot
{
constexpr float lowestFrequency = 29.28f;    // the left edge
constexpr float highestFrequency = 22000.0f; // the right edge
constexpr float lowestBinFrequency = 10.0f;  // bins below it are left out
constexpr float decibelSpan = 120.0f;        // the full height
constexpr float offscreenY = 999999.0f;      // stands for an infinite y

// 0 at the left edge (29.28 Hz), 1 at the right edge (22 kHz), on a log axis.
float axisPosition (float frequency) noexcept;

// The row of the 0 dB level: one sixth of the height, whole pixels.
int zeroDecibelRow (int height) noexcept;

// The frequency of bin i of the 8192-point analysis at this rate.
float binFrequency (int bin, int sampleRate) noexcept;

// Bins from 10 Hz to 22 kHz, both included, are drawn.
bool binIsDrawn (float frequency) noexcept;

// A curve's x for a bin: one pixel in from each side.
float curveX (float frequency, int width) noexcept;

// A linear magnitude's y; an infinite y becomes offscreenY, a NaN stays NaN.
float curveY (float magnitude, int height) noexcept;

// Joins points into one open line: the first starts it, each later one is
// joined to the previous by a straight segment.
struct Polyline
{
    void add (float x, float y);

    juce::Path path;
    bool started = false;
};

// Adds the point only when it lies above the bottom edge, so a run of points
// left out is bridged by one straight segment.
void addCurvePoint (Polyline& line, float x, float y, int height);

// The path of one 8192-bin curve, over the drawn bins in ascending order.
juce::Path curvePath (const float* magnitudes, int sampleRate, int width, int height);

// Where a sample of +1 and of -1 lies in the impulse-response view.
float impulseResponsePlusOneY (int height) noexcept;
float impulseResponseMinusOneY (int height) noexcept;

// The impulse-response view's x for sample i of n, and y for a sample value
// (a NaN or infinite y becomes 0, the top edge).
float impulseResponseX (int index, int count, int width) noexcept;
float impulseResponseY (float sample, int height) noexcept;

// The waveform: one point per integer column, the first sample falling into it.
juce::Path impulseResponsePath (const float* samples, int count, int width, int height);
} // namespace plot
