#pragma once

#include "widgets/RotaryKnob.h"

// The large knob: a rest arc and a value arc around a dark ring with a pointer.
// It draws in the square of its width at the top of its bounds; the editor
// makes it taller than wide and leaves the rest empty.
class RotaryKnobTw : public RotaryKnob
{
public:
    RotaryKnobTw();
    ~RotaryKnobTw() override = default;

    bool drawArc = true;
    double lineThickness = 4.0;

    void paint (juce::Graphics& g) override;
    void resized() override;
};
