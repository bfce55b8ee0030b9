/*
 * Paints what both flat buttons share: a rounded fill, then capitalised text in regular Open Sans,
 * each brightened while hovered.
 */
#include "widgets/FlatButtonBase.h"

#include "resources/EmbeddedFonts.h"

namespace
{
constexpr float hoveredFillBrightening = 0.15f;
constexpr float hoveredTextBrightening = 0.3f;
constexpr float fillInset = 1.0f;
} // namespace

void paintFlatButton (juce::Graphics& g,
                      const juce::Component& button,
                      juce::Colour fillColour,
                      juce::Colour textColour,
                      const juce::String& text,
                      bool hovered,
                      int cornerSize,
                      int fontHeight)
{
    g.setColour (hovered ? fillColour.brighter (hoveredFillBrightening) : fillColour);
    // reduced(1) insets the fill on every side, so a 100 by 40 button fills 98 by 38 starting at
    // (1, 1).
    g.fillRoundedRectangle (button.getLocalBounds().toFloat().reduced (fillInset), (float) cornerSize);

    g.setColour (hovered ? textColour.brighter (hoveredTextBrightening) : textColour);
    g.setFont (juce::Font (openSansRegular()).withHeight ((float) fontHeight));
    // The text uses the full bounds, not the inset ones, and true lets JUCE shorten it with an
    // ellipsis when it does not fit.
    g.drawText (text.toUpperCase(), button.getLocalBounds(), juce::Justification::centred, true);
}
