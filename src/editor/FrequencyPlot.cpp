/*
 * Paints either the matcher's averaged spectra and correction over a frequency and level grid, or
 * its impulse response as a waveform, depending on showImpulseResponse. Each paint first records
 * the matcher's change counter. Shared data is copied under the matcher's mutex, and the lock is
 * released before anything is drawn. With no matcher, only the grid or the two reference lines
 * appear. In live mode, only the live average is drawn.
 */
#include "editor/FrequencyPlot.h"

#include "editor/PlotGeometry.h"
#include "engine/AddWithGain.h"
#include "engine/SpectrumMatcher.h"

namespace
{
const juce::Colour backgroundColour { (juce::uint8) 31, 31, 31 };
const juce::Colour gridColour = juce::Colours::white.withAlpha (0.1f);
const juce::Colour referenceLineColour = juce::Colours::white.withAlpha (0.2f);
const juce::Colour sourceColour = juce::Colour ((juce::uint8) 229, 143, 45).withAlpha (0.7f);
const juce::Colour targetColour = juce::Colour ((juce::uint8) 53, 126, 194).withAlpha (0.7f);
const juce::Colour correctionColour = juce::Colour ((juce::uint8) 240, 240, 240).withAlpha (0.8f);
const juce::Colour liveColour = correctionColour;
const juce::Colour waveformColour = juce::Colour ((juce::uint8) 240, 240, 240).withAlpha (0.85f);

constexpr float curveThickness = 2.0f;
constexpr float correctionThickness = 1.1f;
constexpr float waveformThickness = 1.0f;

constexpr int labelWidth = 100;
constexpr int labelHeight = 20;
constexpr int labelInset = 5;
constexpr int labelLift = 25; // from the bottom edge, and above each level line

// Matched by index with gridFrequencyLabels, so a new grid line needs its label at the same
// position.
constexpr float gridFrequencies[] = { 100.0f, 1000.0f, 10000.0f };
const char* const gridFrequencyLabels[] = { "100Hz", "1KHz", "10KHz" };
const char* const levelLabels[] = { "0dB", "-20dB", "-40dB", "-60dB", "-80dB" };

using Spectrum = std::array<float, engine::frameSize>;

// bin i = sum[i] * (gain / count), the average with its side's gain. Caller holds the mutex.
void copyAverage (Spectrum& out, const Spectrum& sum, float gain, int count)
{
    // Starting from zeros makes each bin exactly sum[i] times gain / count. For example, a sum of
    // 8 over 4 blocks at gain 0.5 gives 1.
    out.fill (0.0f);
    addWithGain (out.data(), sum.data(), gain / (float) count, engine::frameSize);
}

void stroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness)
{
    g.setColour (colour);
    // Butt caps end each curve at its last point instead of extending past it.
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace

FrequencyPlot::FrequencyPlot()
{
    // An opaque component gets nothing painted behind it, so paint must cover every pixel, which
    // the fillRect below does.
    setOpaque (true);
}

void FrequencyPlot::resized()
{
    // The grid, labels and curves are all placed from the current width and height, so a new size
    // needs a full redraw.
    repaint();
}

void FrequencyPlot::paint (juce::Graphics& g)
{
    // The counter is read before any data is copied, so a change made during this paint leaves the
    // matcher's counter ahead of the stored one.
    if (matcher != nullptr)
        lastDrawnCounter = matcher->changeCounter.load();

    g.setColour (backgroundColour);
    g.fillRect (0, 0, getWidth(), getHeight());

    if (showImpulseResponse)
        paintImpulseResponse (g);
    else
        paintSpectra (g);
}

void FrequencyPlot::paintGrid (juce::Graphics& g) const
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto q = plot::zeroDecibelRow (h);

    g.setColour (gridColour);

    for (const auto f : gridFrequencies)
        g.fillRect (juce::Rectangle<float> (plot::axisPosition (f) * (float) w, 0.0f, 1.0f, (float) h));

    // Rows 2q to 5q only. Row q is drawn last, in the brighter reference colour.
    for (int k = 2; k <= 5; ++k)
        g.fillRect (0, k * q, w, 1);

    const auto label = [&g] (const char* text, int x, int y, juce::Justification justification)
    {
        g.drawText (text, x, y, labelWidth, labelHeight, justification, false);
    };

    const auto bottom = juce::Justification::bottomLeft;
    label ("30Hz", labelInset, h - labelLift, bottom);

    for (size_t i = 0; i < std::size (gridFrequencies); ++i)
        label (gridFrequencyLabels[i], (int) (plot::axisPosition (gridFrequencies[i]) * (float) w + (float) labelInset),
               h - labelLift, bottom);

    label ("22KHz", w - labelWidth - labelInset, h - labelLift, juce::Justification::bottomRight);

    // Each level label sits labelLift above k sixths of the height. For h = 600, "-20dB" (k = 2)
    // has its top at 200 - 25 = 175.
    for (int k = 1; k <= 5; ++k)
        label (levelLabels[k - 1], labelInset, (int) ((float) (k * h) / 6.0f - (float) labelLift), bottom);

    g.setColour (referenceLineColour);
    g.fillRect (0, q, w, 1);
}

void FrequencyPlot::paintSpectra (juce::Graphics& g)
{
    paintGrid (g);

    if (matcher == nullptr)
        return;

    // Fixed-size copies on the stack: a paint allocates nothing for them, and
    // the mutex is held only while each is made.
    Spectrum target, source, correction, live;
    // Read once, so all four curves map bins to frequencies with the same rate.
    const auto sampleRate = matcher->sampleRate.load();

    {
        const std::lock_guard<std::mutex> lock (matcher->mutex);
        copyAverage (target, matcher->targetSum, matcher->targetGain.load(), matcher->targetBlockCount);
    }
    {
        const std::lock_guard<std::mutex> lock (matcher->mutex);
        copyAverage (source, matcher->sourceSum, matcher->sourceGain.load(), matcher->sourceBlockCount);
    }
    {
        const std::lock_guard<std::mutex> lock (matcher->mutex);
        correction = matcher->correctionCurve;
    }

    // The live average leaves the Nyquist bin alone; cleared, it draws no point.
    live.fill (0.0f);
    matcher->getLiveAverage (live.data());

    const auto w = getWidth();
    const auto h = getHeight();
    const auto targetPath = plot::curvePath (target.data(), sampleRate, w, h);
    const auto sourcePath = plot::curvePath (source.data(), sampleRate, w, h);
    const auto correctionPath = plot::curvePath (correction.data(), sampleRate, w, h);
    const auto livePath = plot::curvePath (live.data(), sampleRate, w, h);

    // In live mode, the stored source, target and correction curves are not drawn.
    if (matcher->liveEnabled.load())
    {
        stroke (g, livePath, liveColour, curveThickness);
        return;
    }

    // The correction is stroked last, so it lies on top of both spectra.
    stroke (g, sourcePath, sourceColour, curveThickness);
    stroke (g, targetPath, targetColour, curveThickness);
    stroke (g, correctionPath, correctionColour, correctionThickness);
}

void FrequencyPlot::paintImpulseResponse (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (referenceLineColour);
    g.fillRect (juce::Rectangle<float> (0.0f, plot::impulseResponsePlusOneY (h), (float) w, 1.0f));
    g.fillRect (juce::Rectangle<float> (0.0f, plot::impulseResponseMinusOneY (h), (float) w, 1.0f));

    if (matcher == nullptr)
        return;

    std::vector<float> samples;
    {
        // This copy is a vector sized by the impulse response. It is taken under the lock so the
        // path is built after the lock is released.
        const std::lock_guard<std::mutex> lock (matcher->mutex);
        samples = matcher->impulseResponse;
    }

    stroke (g, plot::impulseResponsePath (samples.data(), (int) samples.size(), w, h), waveformColour, waveformThickness);
}
