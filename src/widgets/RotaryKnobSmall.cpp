/*
 * Paints the small knob. It draws the pointer first, then a full ring split into two arcs that
 * meet at the top and at the value's angle, with each part brightened while hovered.
 */
#include "widgets/RotaryKnobSmall.h"

namespace
{
// Two equal colours: the ring looks uniform on both sides of the pointer.
const juce::Colour firstArcColour = juce::Colours::black.withAlpha (0.5f);
const juce::Colour secondArcColour = juce::Colours::black.withAlpha (0.5f);

constexpr float hoveredBrightening = 0.3f;
constexpr double pointerEndFromRing = 10.0;
} // namespace

RotaryKnobSmall::RotaryKnobSmall()
{
    setUpAsRotaryKnob();
}

void RotaryKnobSmall::paint (juce::Graphics& g)
{
    const auto pi = juce::MathConstants<double>::pi;
    const auto p = proportion();
    const auto t = lineThickness;
    const auto w = getWidth();
    const auto c = w * 0.5;
    // The radius keeps the stroke inside the width: w = 40 and t = 3 give r = 20 - 1.5 - 1 = 17.5.
    const auto r = (double) ((float) w * 0.5f) - t / 2.0 - 1.0;
    const auto h = (p - 0.5) * pi * 1.5;
    // The second arc runs the other way from the top, so the two arcs together cover the whole
    // circle. At p = 0, h = -0.75 pi and e = 1.25 pi. At p = 0.5 the first arc is empty and the
    // second is a full turn.
    const auto e = p < 0.5 ? h + 2.0 * pi : h - 2.0 * pi;

    juce::Path path;

    g.setColour (hovered ? firstArcColour.brighter (hoveredBrightening) : firstArcColour);
    // Starts at the ring's outer edge and ends 10 px in from the ring's centre line, filled in the
    // first arc's colour.
    addPointer (path, (c - r) - t / 2.0 + t / 100.0, (c - r) + pointerEndFromRing, c, t, pointerAngle (p, t));
    g.fillPath (path);
    path.clear();

    path.addCentredArc ((float) c, (float) c, (float) r, (float) r, 0.0f, (float) h, 0.0f, true);
    strokeAndClear (g, path, t);

    g.setColour (hovered ? secondArcColour.brighter (hoveredBrightening) : secondArcColour);
    path.addCentredArc ((float) c, (float) c, (float) r, (float) r, 0.0f, 0.0f, (float) e, true);
    strokeAndClear (g, path, t);
}
