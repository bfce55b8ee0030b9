#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The stereo-input toggle. It lies over the stereo symbol of the background
// picture and only veils it, in the title strip's own colour, while off.
class StereoButton : public juce::ToggleButton
{
public:
    StereoButton();
    ~StereoButton() override = default;

private:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
