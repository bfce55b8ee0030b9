/*
 * Registers the palette colours as defaults for sliders and flat buttons, sets SemiBold as the
 * default sans-serif typeface, and paints text-button backgrounds as a flat rounded fill. A colour
 * set on a button itself wins over these defaults.
 */
#include "widgets/CustomLookAndFeel.h"

#include "resources/EmbeddedFonts.h"
#include "widgets/FlatButtonColourIds.h"
#include "widgets/Palette.h"

namespace
{
constexpr float buttonOnAlpha = 0.7f;
constexpr float buttonOffAlpha = 0.55f;
constexpr float sliderThumbAlpha = 0.7f;
constexpr float textButtonCornerSize = 2.0f;
} // namespace

CustomLookAndFeel::CustomLookAndFeel()
{
    setColour (juce::Slider::trackColourId, accentColour);
    setColour (juce::Slider::backgroundColourId, dimAccentColour);
    // The thumb is translucent black, whatever the palette holds.
    setColour (juce::Slider::thumbColourId, juce::Colour::fromFloatRGBA (0.0f, 0.0f, 0.0f, sliderThumbAlpha));
    setColour (buttonOnColourId, darkColour.withAlpha (buttonOnAlpha));
    setColour (buttonOffColourId, darkColour.withAlpha (buttonOffAlpha));
    setColour (buttonTextColourId, lightColour);

    setDefaultSansSerifTypeface (openSansSemiBold());
}

void CustomLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                              juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted,
                                              bool shouldDrawButtonAsDown)
{
    // reduced() clamps the size at 0, so a button of width or height 0 or 1
    // fills nothing rather than a rectangle of negative size.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);

    // Saturation is raised by 1.3 while the button or a child has keyboard focus and lowered by
    // 0.9 otherwise. Alpha is halved when the button is disabled.
    auto colour = backgroundColour
                      .withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                      .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // A pressed button shifts the colour toward contrast by 0.2, and a highlighted one by 0.05.
    // When both hold, the pressed amount applies.
    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        colour = colour.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    g.setColour (colour);
    // The corners are rounded by a fixed 2 units, unlike FlatButton's own cornerSize.
    g.fillRoundedRectangle (bounds, textButtonCornerSize);
}
