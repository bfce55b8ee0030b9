#include "widgets/FlatButton.h"

#include "widgets/FlatButtonColourIds.h"

FlatButton::FlatButton()
    : FlatButtonBase<juce::Button> (juce::String())
{
}

// The look follows hovered alone: pressed, highlighted and disabled look the same.
void FlatButton::paintButton (juce::Graphics& g, bool, bool)
{
    paintFlatButton (g,
                     *this,
                     findColour (buttonOnColourId),
                     findColour (buttonTextColourId),
                     getButtonText(),
                     hovered,
                     cornerSize,
                     fontHeight);
}
