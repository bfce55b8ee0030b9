/*
 * Checks the product's four palette colours and the editor's look-and-feel: the colour defaults it
 * registers, its default sans-serif typeface, and how it draws a text button's background. The
 * background tests draw through ButtonBackground straight into a cleared image and sample single
 * pixels. The expected fill is the given colour with its saturation multiplied by 0.9, then
 * changed by the button's state.
 */
#include "widgets/CustomLookAndFeel.h"
#include "widgets/FlatButtonColourIds.h"
#include "widgets/Palette.h"

#include "widgets/WidgetTesting.h"

using widget_testing::pixelNear;

TEST (Palette, ColoursAreTheProductsFour)
{
    EXPECT_EQ (darkColour.getARGB(), 0xff171d1fu);
    EXPECT_EQ (lightColour.getARGB(), 0xfff0f0f0u);
    EXPECT_EQ (dimAccentColour.getARGB(), 0xa82e495cu);
    EXPECT_EQ (accentColour.getARGB(), 0xff67a3ceu);
}

TEST (CustomLookAndFeel, RegistersTheDefaultColours)
{
    const CustomLookAndFeel lookAndFeel;

    // Each pair is a colour id and the ARGB value the look-and-feel must register for it;
    // SCOPED_TRACE names the id when a check fails.
    const std::pair<int, juce::uint32> defaults[] = {
        { juce::Slider::trackColourId, 0xff67a3ce },
        { juce::Slider::backgroundColourId, 0xa82e495c },
        { juce::Slider::thumbColourId, 0xb2000000 },
        { buttonOnColourId, 0xb2171d1f },
        { buttonOffColourId, 0x8c171d1f },
        { buttonTextColourId, 0xfff0f0f0 },
    };

    for (const auto& [id, argb] : defaults)
    {
        SCOPED_TRACE (id);
        EXPECT_TRUE (lookAndFeel.isColourSpecified (id));
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb);
    }
}

TEST (CustomLookAndFeel, DefaultSansSerifTypefaceIsOpenSansSemiBold)
{
    CustomLookAndFeel lookAndFeel;

    // A font given only a height asks the look-and-feel for its default sans-serif typeface.
    const auto typeface = lookAndFeel.getTypefaceForFont (juce::Font (16.0f));
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Open Sans");
    EXPECT_EQ (typeface->getStyle(), "SemiBold");
}

namespace
{
// Draws a text button's background with the look-and-feel on a clear image.
struct ButtonBackground
{
    explicit ButtonBackground (int width = 40, int height = 20)
    {
        button.setSize (width, height);
        button.setVisible (true);
    }

    juce::Image draw (juce::Colour colour, bool highlighted, bool down)
    {
        // jmax keeps the image at least 1 by 1 even for a zero-sized button. The last argument
        // clears it, so any pixel the drawing skips reads alpha 0.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, button.getWidth()), juce::jmax (1, button.getHeight()), true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, colour, highlighted, down);
        return image;
    }

    CustomLookAndFeel lookAndFeel;
    juce::TextButton button;
};

// The uint8 cast selects the red, green, blue constructor, which gives an opaque colour.
const juce::Colour teal { (juce::uint8) 40, 140, 150 };
} // namespace

TEST (CustomLookAndFeel, ButtonBackgroundIsAFlatFillWithSmallRoundedCorners)
{
    ButtonBackground background;
    const auto image = background.draw (teal, false, false);

    // Inset by half a unit: the outermost pixels are half covered, and the
    // corner pixel, which a square corner would cover by a quarter, not at all.
    EXPECT_TRUE (pixelNear (image, 20, 10, teal.withMultipliedSaturation (0.9f)));
    // (0, 10) sits halfway down the left edge and (20, 19) halfway along the bottom edge.
    EXPECT_NEAR (image.getPixelAt (0, 10).getAlpha(), 128, 2);
    EXPECT_NEAR (image.getPixelAt (20, 19).getAlpha(), 128, 2);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (CustomLookAndFeel, ButtonBackgroundFollowsStateWithPressWinningOverHover)
{
    ButtonBackground background;
    const auto base = teal.withMultipliedSaturation (0.9f);

    struct Case
    {
        bool enabled, highlighted, down;
        juce::Colour expected;
    };

    // Down gives contrasting (0.2) with or without highlight, and highlight alone gives 0.05. A
    // disabled button halves the alpha first, and down still contrasts on top of that.
    const Case cases[] = {
        { true, true, false, base.contrasting (0.05f) },
        { true, false, true, base.contrasting (0.2f) },
        { true, true, true, base.contrasting (0.2f) },
        { false, false, false, base.withMultipliedAlpha (0.5f) },
        { false, false, true, base.withMultipliedAlpha (0.5f).contrasting (0.2f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.enabled ? "enabled" : "disabled") + (c.highlighted ? " highlighted" : "")
                      + (c.down ? " down" : ""));
        // Only enablement is set on the button itself; highlight and down go to
        // drawButtonBackground as arguments.
        background.button.setEnabled (c.enabled);
        EXPECT_TRUE (pixelNear (background.draw (teal, c.highlighted, c.down), 20, 10, c.expected));
    }
}

TEST (CustomLookAndFeel, ButtonBackgroundOfATinyButtonFillsNothing)
{
    // At size 0 the image is still 1 by 1 because of the jmax in draw, so pixel (0, 0) can be
    // read.
    for (const auto size : { 0, 1 })
    {
        SCOPED_TRACE (size);
        ButtonBackground background (size, size);
        EXPECT_EQ (background.draw (teal, false, false).getPixelAt (0, 0).getAlpha(), 0);
    }
}
