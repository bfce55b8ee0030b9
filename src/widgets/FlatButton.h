#pragma once

#include "widgets/FlatButtonBase.h"

// A push button drawn as a flat rounded fill with its text in capitals; the
// fill is buttonOnColourId, the text buttonTextColourId.
class FlatButton : public FlatButtonBase<juce::Button>
{
public:
    FlatButton();
    ~FlatButton() override = default;

    int cornerSize = 19;
    int fontHeight = 26;

private:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
