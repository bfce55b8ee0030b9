#pragma once

#include "widgets/FlatButtonBase.h"

// A toggle drawn like FlatButton, showing offText on buttonOffColourId while
// off and onText on buttonOnColourId while on.
class FlatToggleButton : public FlatButtonBase<juce::ToggleButton>
{
public:
    FlatToggleButton();
    ~FlatToggleButton() override = default;

    juce::String offText { "Off" };
    juce::String onText { "On" };
    int cornerSize = 19;
    int fontHeight = 26;

private:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
