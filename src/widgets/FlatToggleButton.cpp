#include "widgets/FlatToggleButton.h"

#include "widgets/FlatButtonColourIds.h"

// The button text is never drawn: offText and onText take its place.
FlatToggleButton::FlatToggleButton()
    : FlatButtonBase<juce::ToggleButton> ("-")
{
}

// The look follows hovered and the toggle state alone: pressed, highlighted and
// disabled look the same.
void FlatToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto on = getToggleState();

    paintFlatButton (g,
                     *this,
                     findColour (on ? buttonOnColourId : buttonOffColourId),
                     findColour (buttonTextColourId),
                     on ? onText : offText,
                     hovered,
                     cornerSize,
                     fontHeight);
}
