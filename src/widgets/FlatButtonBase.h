#pragma once

#include "widgets/HoverTracking.h"

// What the flat push button and the flat toggle share: the hover flag, and
// ignoring the release of the right mouse button, which on the record toggles
// belongs to the spectrum menu and must neither click nor toggle. The press
// still reaches juce::Button.
template <typename ButtonBase>
class FlatButtonBase : public HoverTracking<ButtonBase>
{
public:
    using HoverTracking<ButtonBase>::HoverTracking;

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (event.mods.isRightButtonDown())
            return;

        ButtonBase::mouseUp (event);
    }
};

// One drawing for both flat kinds: a rounded fill inset by one unit and the text
// in capitals, both brightened while hovered.
void paintFlatButton (juce::Graphics& g,
                      const juce::Component& button,
                      juce::Colour fillColour,
                      juce::Colour textColour,
                      const juce::String& text,
                      bool hovered,
                      int cornerSize,
                      int fontHeight);
