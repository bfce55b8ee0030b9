/*
 * Helpers for both knobs' paint methods. A paint turns the value into a fraction, turns the
 * fraction into an angle, adds the pointer to an empty path and then strokes or fills it.
 */
#include "widgets/RotaryKnob.h"

namespace
{
// Never drawn: the slider's own text box stays hidden.
constexpr int unusedTextBoxWidth = 70;
constexpr int unusedTextBoxHeight = 25;
} // namespace

void RotaryKnob::setUpAsRotaryKnob()
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, unusedTextBoxWidth, unusedTextBoxHeight);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setRange (0.0, 1.0, 0.0);
}

double RotaryKnob::proportion() const
{
    // With the 0 to 1 range set above, this is the value itself: 0.25 gives 0.25.
    return (getValue() - getMinimum()) / (getMaximum() - getMinimum());
}

double RotaryKnob::pointerAngle (double proportion, double lineThickness)
{
    // At lineThickness 3, narrowing is 0.01, so the angle runs from -0.24 pi at 0 to 1.24 pi at 1.
    // At thickness 0 it would run from -0.25 pi to 1.25 pi.
    const auto narrowing = lineThickness / 300.0;
    return ((1.5 - 2.0 * narrowing) * proportion - (0.25 - narrowing)) * juce::MathConstants<double>::pi;
}

void RotaryKnob::addPointer (juce::Path& path, double startX, double endX, double centre, double lineThickness, double angle)
{
    path.addLineSegment ({ (float) startX, (float) centre, (float) endX, (float) centre }, (float) lineThickness);
    // The rotation turns everything already in the path, so the path has to be empty first.
    path.applyTransform (juce::AffineTransform::rotation ((float) angle, (float) centre, (float) centre));
}

void RotaryKnob::strokeAndClear (juce::Graphics& g, juce::Path& path, double lineThickness)
{
    g.strokePath (path, juce::PathStrokeType ((float) lineThickness));
    path.clear();
}
