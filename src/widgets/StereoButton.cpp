/*
 * Draws nothing while on, so the background's stereo symbol shows through. While off, it covers
 * its whole bounds with a light veil.
 */
#include "widgets/StereoButton.h"

#include "widgets/Palette.h"

namespace
{
constexpr float veilAlpha = 0.6f;
} // namespace

StereoButton::StereoButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void StereoButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (getToggleState())
        return;

    g.setColour (lightColour.withAlpha (veilAlpha));
    g.fillRect (getLocalBounds());
}
