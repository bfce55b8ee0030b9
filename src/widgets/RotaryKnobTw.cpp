/*
 * Paints the large knob in the square of its width. When drawArc is set, it draws a faint rest arc
 * and an accent value arc that meet at the value's angle. Inside them it draws a dark ring with a
 * pointer, and every part is brighter while hovered. resized only sets the drag sensitivity.
 */
#include "widgets/RotaryKnobTw.h"

#include "widgets/Palette.h"

namespace
{
// The arcs span 270 degrees, open at the bottom.
constexpr float arcStartAngle = -2.35619449f; // -3 pi / 4
constexpr float arcEndAngle = 2.35619449f;    //  3 pi / 4

const juce::Colour restColour = juce::Colour ((juce::uint8) 97, 153, 171).withAlpha (0.22f);
const juce::Colour valueColour = accentColour;
const juce::Colour ringColour = juce::Colours::black.withAlpha (0.7f);

constexpr float hoveredArcBrightening = 0.1f;
constexpr float hoveredRingBrightening = 0.3f;

constexpr double ringInsetInLineWidths = 4.0;
constexpr double pointerEndFromRing = 18.0;

constexpr int minimumDragSensitivity = 100;
} // namespace

RotaryKnobTw::RotaryKnobTw()
{
    setUpAsRotaryKnob();
}

void RotaryKnobTw::paint (juce::Graphics& g)
{
    const auto p = proportion();
    const auto t = lineThickness;
    const auto w = getWidth();
    const auto c = w * 0.5;
    // w / 2 is integer division. With w = 100 and t = 4, r = 47, and the ring, four line widths
    // further in, has r2 = 47 - 16 = 31.
    const auto r = (w / 2) - t / 2.0 - 1.0;
    const auto r2 = r - ringInsetInLineWidths * t;
    // Spans the same 270 degrees as the arcs: p = 0 gives -0.75 pi, the arc start, and p = 1 gives
    // 0.75 pi, the arc end.
    const auto v = (1.5 * p - 0.75) * juce::MathConstants<double>::pi;

    juce::Path path;

    if (drawArc)
    {
        const auto arcBox = juce::Rectangle<double> (c - r, c - r, 2.0 * r, 2.0 * r).toFloat();

        g.setColour (hovered ? restColour.brighter (hoveredArcBrightening) : restColour);
        // The rest arc goes from the value to the end and the value arc from the start to the
        // value, so together they cover the full sweep.
        path.addArc (arcBox.getX(), arcBox.getY(), arcBox.getWidth(), arcBox.getHeight(), (float) v, arcEndAngle, true);
        strokeAndClear (g, path, t);

        g.setColour (hovered ? valueColour.brighter (hoveredArcBrightening) : valueColour);
        path.addArc (arcBox.getX(), arcBox.getY(), arcBox.getWidth(), arcBox.getHeight(), arcStartAngle, (float) v, true);
        strokeAndClear (g, path, t);
    }

    g.setColour (hovered ? ringColour.brighter (hoveredRingBrightening) : ringColour);
    path.addEllipse ((float) (c - r2), (float) (c - r2), (float) (2.0 * r2), (float) (2.0 * r2));
    strokeAndClear (g, path, t);

    // The pointer takes the ring's colour.
    addPointer (path, (c - r2) + t / 2.0 + t / 100.0, (c - r2) + pointerEndFromRing, c, t, pointerAngle (p, t));
    g.fillPath (path);
}

// Twice the height, but never below 100. The editor sets its own sensitivity
// after the first layout, and a knob's size never changes afterwards.
void RotaryKnobTw::resized()
{
    // A knob 80 px tall gets 160; one 40 px tall gets the minimum of 100.
    setMouseDragSensitivity (juce::jmax (minimumDragSensitivity, 2 * getHeight()));
}
