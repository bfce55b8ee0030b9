/*
 * Checks the plot's coordinate helpers against fixed numbers for the editor's 954 by 598 plot
 * area. The helpers cover the log frequency axis, decibel rows, the impulse-response layout, which
 * FFT bins are drawn at a rate, and which curve points are dropped. Each row pairs a computed
 * value with its expected value and a tolerance, so a change to any mapping fails in the row that
 * names it.
 */
#include "editor/PlotGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr int w = 954, h = 598;

// The index of the first and the last bin drawn at a rate.
std::pair<int, int> drawnBins (int sampleRate)
{
    // −1 stays when no bin of the 8192 is drawn at that rate.
    int first = -1, last = -1;

    for (int i = 0; i < 8192; ++i)
        if (plot::binIsDrawn (plot::binFrequency (i, sampleRate)))
        {
            if (first < 0)
                first = i;
            last = i;
        }

    return { first, last };
}
} // namespace

TEST (PlotGeometry, TheEditorsGeometryTable)
{
    struct Row
    {
        const char* what;
        float actual, expected, tolerance;
    };

    // Frequency to pixel column: the normalised axis position times the width.
    const auto x = [] (float f) { return plot::axisPosition (f) * (float) w; };

    // Labels sit 5 pixels right of their line, truncated: 176.95 + 5 gives 181. Curve rows fall
    // about 99.67 pixels per 20 dB, so 0 dB is at 99, −20 dB at 198.67 and +20 dB at −0.67.
    const Row rows[] = {
        { "100 Hz grid line", x (100.0f), 176.95f, 0.01f },
        { "1 kHz grid line", x (1000.0f), 508.68f, 0.01f },
        { "10 kHz grid line", x (10000.0f), 840.41f, 0.01f },
        { "100 Hz label", (float) (int) (x (100.0f) + 5.0f), 181.0f, 0.0f },
        { "1 kHz label", (float) (int) (x (1000.0f) + 5.0f), 513.0f, 0.0f },
        { "10 kHz label", (float) (int) (x (10000.0f) + 5.0f), 845.0f, 0.0f },
        { "0 dB row", (float) plot::zeroDecibelRow (h), 99.0f, 0.0f },
        { "curve x at 29.28 Hz", plot::curveX (29.28f, w), 1.0f, 0.001f },
        { "curve x at 22 kHz", plot::curveX (22000.0f, w), 953.0f, 0.001f },
        { "curve x at 10 Hz", plot::curveX (10.0f, w), -153.45f, 0.01f },
        { "curve y at 0 dB", plot::curveY (1.0f, h), 99.0f, 0.001f },
        { "curve y at -20 dB", plot::curveY (0.1f, h), 198.67f, 0.01f },
        { "curve y at +20 dB", plot::curveY (10.0f, h), -0.67f, 0.01f },
        { "impulse-response +1 line", plot::impulseResponsePlusOneY (h), 29.9f, 0.001f },
        { "impulse-response -1 line", plot::impulseResponseMinusOneY (h), 568.1f, 0.001f },
        { "impulse-response centre", plot::impulseResponseY (0.0f, h), 299.0f, 0.0f },
        { "impulse-response +1", plot::impulseResponseY (1.0f, h), 29.9f, 0.001f },
        { "impulse-response first x", plot::impulseResponseX (0, 2048, w), 5.0f, 0.0f },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (row.actual, row.expected, row.tolerance) << row.what;

    // The last sample stays left of 949, mirroring the 5-pixel margin at the first.
    EXPECT_LT (plot::impulseResponseX (2047, 2048, w), 949.0f);

    // Only bins from 10 Hz to 22 kHz are drawn, so the last drawn bin depends on the rate.
    EXPECT_EQ (drawnBins (44100), std::make_pair (2, 4086));
    EXPECT_EQ (drawnBins (48000), std::make_pair (2, 3754));
    EXPECT_EQ (drawnBins (96000), std::make_pair (1, 1877));

    // Below 44 kHz the mirrored upper half lies under 22 kHz too.
    EXPECT_EQ (drawnBins (32000).second, 5632);
}

TEST (PlotGeometry, WhatIsLeftOutOfACurve)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();

    // Only a y above h is drawn, so these levels fall outside the plot.
    EXPECT_FALSE (plot::curveY (0.0f, h) < (float) h) << "0 is -160 dB, below the bottom edge";
    EXPECT_FALSE (plot::curveY (1e-6f, h) < (float) h) << "-120 dB lies below the bottom edge";
    EXPECT_TRUE (std::isnan (plot::curveY (nan, h)));
    EXPECT_EQ (plot::curveY (infinity, h), plot::offscreenY) << "an infinite y is left out too";
    EXPECT_TRUE (plot::binIsDrawn (10.0f) && plot::binIsDrawn (22000.0f));
    EXPECT_FALSE (plot::binIsDrawn (9.99f) || plot::binIsDrawn (22000.01f));

    // A NaN or infinite impulse-response sample lands on the top edge.
    EXPECT_EQ (plot::impulseResponseY (nan, h), 0.0f);
    EXPECT_EQ (plot::impulseResponseY (infinity, h), 0.0f);
}

TEST (PlotGeometry, ADipBelowTheBottomIsBridgedByOneSegment)
{
    plot::Polyline line;
    // Samples 700 and 650 lie below the 598 bottom, the NaN is invalid, and 598 sits exactly on
    // the edge; all four are left out, so only x 10, 20 and 50 remain.
    const float ys[] = { 700.0f, 100.0f, 120.0f, 650.0f, std::numeric_limits<float>::quiet_NaN(), 140.0f, 598.0f };

    for (int i = 0; i < 7; ++i)
        plot::addCurvePoint (line, (float) i * 10.0f, ys[i], h);

    // The line starts at its first drawn point and runs 10 -> 20 -> 50.
    juce::Path expected;
    expected.startNewSubPath (10.0f, 100.0f);
    expected.lineTo (20.0f, 120.0f);
    expected.lineTo (50.0f, 140.0f);
    // Comparing the string forms checks every point and each subpath start.
    EXPECT_EQ (line.path.toString(), expected.toString());
}

TEST (PlotGeometry, TheWaveformTakesTheFirstSampleOfEachColumn)
{
    std::vector<float> samples (8192, 0.0f);
    samples[0] = 1.0f;
    // Sample 0 sits at the top, 29.9, so a kept −1 would show as a wrong first y.
    samples[1] = -1.0f; // same column as sample 0: left out

    const auto path = plot::impulseResponsePath (samples.data(), (int) samples.size(), w, h);
    juce::Path::Iterator it (path);
    int points = 0;
    float firstY = 0.0f, secondY = 0.0f;

    while (it.next())
    {
        if (points == 0) firstY = it.y1;
        if (points == 1) secondY = it.y1;
        ++points;
    }

    EXPECT_EQ (points, w - 10); // one per column from 5 to 948
    EXPECT_NEAR (firstY, 29.9f, 0.001f);
    // The second column's first sample is 0, which lands on the centre row, 299.
    EXPECT_EQ (secondY, 299.0f);
}
