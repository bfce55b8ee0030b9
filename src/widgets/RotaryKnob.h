#pragma once

#include "widgets/HoverTracking.h"

// What both knobs share: the hover flag, the set-up as a rotary slider and the
// geometry of their pointer.
class RotaryKnob : public HoverTracking<juce::Slider>
{
protected:
    // A rotary slider over 0 to 1 with no text box (the editor shows the value
    // in a label of its own), dragged vertically. Each knob calls it from its
    // own constructor: the slider lays itself out again on each of these
    // changes, and the large knob's own layout rule must already apply.
    void setUpAsRotaryKnob();

    // The value as a fraction of the range.
    double proportion() const;

    // The pointer is built pointing to 9 o'clock and turned by this angle about
    // the centre: from the lower left at 0 over the top to the lower right at 1,
    // the sweep narrowing slightly as the line gets thicker.
    static double pointerAngle (double proportion, double lineThickness);

    // Adds the pointer to the empty path: a bar along y = centre from startX to
    // endX, turned by angle about (centre, centre).
    static void addPointer (juce::Path& path, double startX, double endX, double centre, double lineThickness, double angle);

    // Strokes the path in the selected colour and clears it for the next shape.
    static void strokeAndClear (juce::Graphics& g, juce::Path& path, double lineThickness);
};
