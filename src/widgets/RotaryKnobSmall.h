#pragma once

#include "widgets/RotaryKnob.h"

// The small knob: a plain ring with a pointer, the value read from the pointer
// alone. The ring is drawn as two arcs that meet at the top and at the
// pointer's angle.
class RotaryKnobSmall : public RotaryKnob
{
public:
    RotaryKnobSmall();
    ~RotaryKnobSmall() override = default;

    double lineThickness = 3.0;

    void paint (juce::Graphics& g) override;
};
