/*
 * Maps spectrum bins and impulse-response samples to plot coordinates and joins them into paths.
 * curvePath walks all 8192 bins and skips those outside 10 Hz to 22 kHz or holding NaN. It places
 * each frequency on a normalised log axis and each magnitude in decibels below a 0 dB row.
 * Polyline then bridges any points dropped below the bottom edge. impulseResponsePath spreads the
 * samples across the width and keeps only the first sample in each integer column.
 */
#include "editor/PlotGeometry.h"

#include <cmath>

namespace plot
{
namespace
{
constexpr int binsPerFrame = 8192;
constexpr double magnitudeFloor = 1e-8; // keeps log10 away from 0
constexpr float curveInset = 1.0f;
constexpr float impulseResponseInset = 5.0f;
constexpr double impulseResponseSwing = 0.45;
constexpr float plusOneFraction = 0.05f;
constexpr float minusOneFraction = 0.95f;
} // namespace

float axisPosition (float frequency) noexcept
{
    const auto top = std::log10 (highestFrequency);
    const auto w0 = std::log10 (lowestFrequency) / top;
    // w0 = 1.4666 / 4.3424 ≈ 0.3377, so 29.28 Hz gives 0 and 22 kHz gives 1. 1 kHz gives (0.6909 −
    // 0.3377) / 0.6623 ≈ 0.533. 10 Hz gives a negative value, left of the edge.
    return (std::log10 (frequency) / top - w0) / (1.0f - w0);
}

int zeroDecibelRow (int height) noexcept
{
    // Integer division: a plot 598 high puts 0 dB at row 99.
    return height / 6;
}

float binFrequency (int bin, int sampleRate) noexcept
{
    // At 48000 Hz bin 1 is about 5.86 Hz and bin 4096 is 24000 Hz.
    return (float) bin * (1.0f / (float) binsPerFrame) * (float) sampleRate;
}

bool binIsDrawn (float frequency) noexcept
{
    // Written as a negated out-of-range test, so both ends are inclusive and a NaN frequency also
    // passes.
    return ! (frequency < lowestBinFrequency || frequency > highestFrequency);
}

float curveX (float frequency, int width) noexcept
{
    // width − 2 spans the space between the one-pixel insets: at width 954, 22 kHz lands at x 953.
    return (float) (width - 2) * axisPosition (frequency) + curveInset;
}

float curveY (float magnitude, int height) noexcept
{
    // Magnitude 1 gives about 0 dB; magnitude 0 gives −160 dB. At height 598 that is y ≈ 99 + 797
    // = 896, below the bottom.
    const auto level = (float) (20.0 * std::log10 ((double) magnitude + magnitudeFloor));
    const auto y = (float) zeroDecibelRow (height) - (level / decibelSpan) * (float) height;
    return std::isinf (y) ? offscreenY : y;
}

void Polyline::add (float x, float y)
{
    if (started)
        path.lineTo (x, y);
    else
        path.startNewSubPath (x, y);

    started = true;
}

void addCurvePoint (Polyline& line, float x, float y, int height)
{
    // A NaN y also fails this comparison, and so does offscreenY, so neither enters the path.
    if (y < (float) height)
        line.add (x, y);
}

juce::Path curvePath (const float* magnitudes, int sampleRate, int width, int height)
{
    Polyline line;

    // Reads exactly 8192 values, so magnitudes must hold at least that many.
    for (int i = 0; i < binsPerFrame; ++i)
    {
        const auto f = binFrequency (i, sampleRate);

        // A NaN gives a NaN y, which is never drawn: skipping its logarithm
        // keeps the paint of a side with nothing recorded cheap.
        if (binIsDrawn (f) && ! std::isnan (magnitudes[i]))
            addCurvePoint (line, curveX (f, width), curveY (magnitudes[i], height), height);
    }

    return line.path;
}

float impulseResponsePlusOneY (int height) noexcept
{
    return plusOneFraction * (float) height;
}

float impulseResponseMinusOneY (int height) noexcept
{
    return minusOneFraction * (float) height;
}

float impulseResponseX (int index, int count, int width) noexcept
{
    // width − 10 leaves 5 pixels on each side. Index count would land at width − 5, so the last
    // sample falls just short of it.
    return ((float) index / (float) count) * (float) (width - 10) + impulseResponseInset;
}

float impulseResponseY (float sample, int height) noexcept
{
    // height / 2 is integer division. At height 598, a sample of +1 gives 299 − 269.1 = 29.9,
    // which is exactly impulseResponsePlusOneY (0.05 × 598).
    const auto y = (float) ((double) (height / 2) - impulseResponseSwing * (double) ((float) height * sample));
    return std::isfinite (y) ? y : 0.0f;
}

juce::Path impulseResponsePath (const float* samples, int count, int width, int height)
{
    Polyline line;
    int lastColumn = -1;

    for (int i = 0; i < count; ++i)
    {
        const auto x = impulseResponseX (i, count, width);

        // Only the first sample in each column is kept. For example, 48000 samples over a
        // 944-pixel span keep about one in 51.
        if ((int) x == lastColumn)
            continue;

        lastColumn = (int) x;
        line.add (x, impulseResponseY (samples[i], height));
    }

    return line.path;
}
} // namespace plot
