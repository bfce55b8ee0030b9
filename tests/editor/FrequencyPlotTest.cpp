#include "editor/FrequencyPlot.h"
#include "engine/SpectrumMatcher.h"

#include "support/StoppedWorker.h"
#include "widgets/WidgetTesting.h"

#include <limits>

using widget_testing::pixelNear;

namespace
{
constexpr int w = 954, h = 598;

const juce::Colour background { (juce::uint8) 31, 31, 31 };
const juce::Colour targetBlue { (juce::uint8) 53, 126, 194 };
const juce::Colour pale { (juce::uint8) 240, 240, 240 };

// What a translucent colour covering a fraction of a pixel gives over the background.
juce::Colour over (juce::Colour colour, float alpha, float coverage = 1.0f)
{
    return background.interpolatedWith (colour, alpha * coverage);
}

// Levels whose curves run along whole pixel rows, clear of the grid.
constexpr float rowLevel268 = 0.02f; // -34 dB: y 268.3, the 2-pixel line covers row 268
constexpr float rowLevel298 = 0.01f; // -40 dB: y 298.3

struct PlotFixture : ::testing::Test
{
    PlotFixture()
    {
        plot.setSize (w, h);
        plot.matcher = &engine;
        engine.sampleRate = 48000;
        engine.targetGain = 1.0f;
        engine.sourceGain = 1.0f;

        // Nothing recorded and a curve that draws nothing.
        const std::lock_guard<std::mutex> lock (engine.mutex);
        engine.correctionCurve.fill (0.0f);
    }

    void recordTarget (float level)
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        engine.targetSum.fill (level);
        engine.targetBlockCount = 1;
    }

    juce::Image paint() { return widget_testing::render (plot); }

    QuietEngine quiet;
    SpectrumMatcher& engine = quiet.engine;
    FrequencyPlot plot;
};
} // namespace

TEST_F (PlotFixture, GridLabelsAndZeroDecibelLineAlone)
{
    engine.changeCounter = 42;
    const auto image = paint();

    EXPECT_EQ (plot.lastDrawnCounter, 42);
    EXPECT_TRUE (pixelNear (image, 300, 150, background));
    EXPECT_TRUE (pixelNear (image, 300, 99, over (juce::Colours::white, 0.2f))) << "0 dB line";

    for (const auto row : { 198, 297, 396, 495 })
        EXPECT_TRUE (pixelNear (image, 300, row, over (juce::Colours::white, 0.1f))) << "level row " << row;

    // The columns fall at 176.95, 508.68 and 840.41: the pixel holding most of each.
    EXPECT_TRUE (pixelNear (image, 177, 150, over (juce::Colours::white, 0.1f, 0.95f), 3));
    EXPECT_TRUE (pixelNear (image, 509, 150, over (juce::Colours::white, 0.1f, 0.68f), 3));
    EXPECT_TRUE (pixelNear (image, 840, 150, over (juce::Colours::white, 0.1f, 0.59f), 3));

    // The "30Hz" label sits in the lower left corner, and nothing else draws there.
    int lit = 0;
    for (int y = 573; y < 593; ++y)
        for (int x = 5; x < 40; ++x)
            lit += image.getPixelAt (x, y).getRed() > 40 ? 1 : 0;
    EXPECT_GT (lit, 10);
}

TEST_F (PlotFixture, ACurveAtItsLevelAndADipBridgedByOneSegment)
{
    recordTarget (rowLevel268);
    {
        // A dip far below the bottom edge from 1.5 to 3 kHz.
        const std::lock_guard<std::mutex> lock (engine.mutex);
        for (int i = 256; i <= 512; ++i)
            engine.targetSum[(size_t) i] = 0.0f;
    }

    const auto image = paint();
    const auto blue = over (targetBlue, 0.7f);

    EXPECT_TRUE (pixelNear (image, 300, 268, blue, 3));
    EXPECT_TRUE (pixelNear (image, 300, 264, background));
    EXPECT_TRUE (pixelNear (image, 580, 268, blue, 3)) << "across the dip, at its level";
    EXPECT_TRUE (pixelNear (image, 580, 590, background)) << "the dip itself draws nothing";
}

TEST_F (PlotFixture, LiveShowsTheLiveCurveAlone)
{
    recordTarget (rowLevel268);
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        engine.liveHistory.assign (1, std::vector<float> (8192, rowLevel298));
    }
    engine.smoothAmount = 0.0f;
    engine.liveEnabled = true;

    const auto image = paint();

    EXPECT_TRUE (pixelNear (image, 300, 298, over (pale, 0.8f), 3));
    EXPECT_TRUE (pixelNear (image, 300, 268, background)) << "the target is not drawn";

    // An empty history draws nothing at all.
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        engine.liveHistory.clear();
    }
    EXPECT_TRUE (pixelNear (paint(), 300, 298, background));
}

TEST_F (PlotFixture, ImpulseResponseViewWithItsReferenceLinesAndANaNAtTheTop)
{
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        engine.impulseResponse.assign (2048, 0.0f);
        engine.impulseResponse[1024] = std::numeric_limits<float>::quiet_NaN(); // column 477
    }
    plot.showImpulseResponse = true;

    const auto image = paint();

    EXPECT_TRUE (pixelNear (image, 100, 30, over (juce::Colours::white, 0.2f, 0.9f), 3)) << "+1 at 29.9";
    EXPECT_TRUE (pixelNear (image, 100, 568, over (juce::Colours::white, 0.2f, 0.9f), 3)) << "-1 at 568.1";
    EXPECT_GT (image.getPixelAt (100, 299).getRed(), 60) << "silence along the centre";
    EXPECT_TRUE (pixelNear (image, 300, 150, background)) << "no grid in this view";

    int litNearTop = 0;
    for (int x = 474; x <= 480; ++x)
        litNearTop += image.getPixelAt (x, 2).getRed() > 60 ? 1 : 0;
    EXPECT_GT (litNearTop, 0) << "the NaN sample reaches the top edge";

    // An empty impulse response leaves the reference lines alone.
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        engine.impulseResponse.clear();
    }
    EXPECT_TRUE (pixelNear (paint(), 100, 299, background));
}
