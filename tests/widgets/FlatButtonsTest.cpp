/*
 * Tests FlatButton, FlatToggleButton and StereoButton as drawn under CustomLookAndFeel. The cases
 * cover fill and text colour by toggle state and hover, colour overrides set on a button, the look
 * ignoring press and enablement, capitalised text, the round fill's geometry, buttons too small to
 * fill, and right-button releases. UnderLookAndFeel makes each button a child of a plain component
 * that carries the look-and-feel, so the buttons take it from their parent as they would in the
 * editor. Rendering and mouse input go through the headless widget_testing helpers.
 */
#include "widgets/CustomLookAndFeel.h"
#include "widgets/FlatButton.h"
#include "widgets/FlatButtonColourIds.h"
#include "widgets/FlatToggleButton.h"
#include "widgets/Palette.h"
#include "widgets/StereoButton.h"

#include "widgets/WidgetTesting.h"

using widget_testing::click;
using widget_testing::pixelNear;

namespace
{
// Buttons under the editor's look-and-feel, as the editor places them.
struct UnderLookAndFeel
{
    UnderLookAndFeel() { editor.setLookAndFeel (&lookAndFeel); }
    // Detaches the look-and-feel before the members are destroyed, so no component still refers to
    // it when it goes.
    ~UnderLookAndFeel() { editor.setLookAndFeel (nullptr); }

    // Returns the button it was given, so a test can chain setButtonText or setColour onto the
    // placement.
    template <typename Button>
    Button& place (Button& button, int width, int height)
    {
        button.setSize (width, height);
        editor.addAndMakeVisible (button);
        return button;
    }

    CustomLookAndFeel lookAndFeel;
    juce::Component editor;
};

// Inside the fill but clear of any centred text.
constexpr int fillX = 8, fillY = 19;

// Counts pixels within 1 of the colour in every channel. It only has to show that the text colour
// appears somewhere, wherever the glyphs fall.
int countPixelsNear (const juce::Image& image, juce::Colour colour)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += widget_testing::colourNear (image.getPixelAt (x, y), colour, 1) ? 1 : 0;

    return count;
}
} // namespace

TEST (FlatButtons, FillAndTextFollowTheColourIdsStateAndHover)
{
    UnderLookAndFeel fixture;
    FlatButton push;
    FlatToggleButton toggle;
    fixture.place (push, 140, 38).setButtonText ("Export");
    fixture.place (toggle, 140, 38);

    // These match the registered defaults: 0.7 × 255 rounds to the 0xb2 alpha of buttonOnColourId,
    // and 0.55 × 255 rounds to the 0x8c alpha of buttonOffColourId.
    const auto on = darkColour.withAlpha (0.7f);
    const auto off = darkColour.withAlpha (0.55f);

    struct Case
    {
        const char* name;
        juce::Button& button;
        bool toggleState, hovered;
        juce::Colour fill, text;
    };

    // A push button uses the on colour whatever its toggle state, and a toggle uses the off colour
    // only while off. Hover brightens the fill by 0.15 and the text by 0.3.
    const Case cases[] = {
        { "push", push, false, false, on, lightColour },
        { "push hovered", push, false, true, on.brighter (0.15f), lightColour.brighter (0.3f) },
        { "toggle off", toggle, false, false, off, lightColour },
        { "toggle on", toggle, true, false, on, lightColour },
        { "toggle on hovered", toggle, true, true, on.brighter (0.15f), lightColour.brighter (0.3f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.button.setToggleState (c.toggleState, juce::dontSendNotification);

        // The same two buttons serve every case, so each case sets hover explicitly rather than
        // keeping it from the case before.
        widget_testing::hover (c.button, c.hovered);

        const auto image = widget_testing::render (c.button);
        EXPECT_TRUE (pixelNear (image, fillX, fillY, c.fill));
        EXPECT_GT (countPixelsNear (image, c.text), 0) << "no pixel in the text colour";
    }
}

TEST (FlatButtons, ColourSetOnTheButtonWinsOverTheDefault)
{
    UnderLookAndFeel fixture;
    FlatButton clear;
    fixture.place (clear, 38, 38).setButtonText ("X");
    const auto red = juce::Colour ((juce::uint8) 198, 64, 66).withAlpha (0.7f);
    clear.setColour (buttonOnColourId, red);

    // (19, 5) lies just inside the top of the 38 by 38 round fill.
    EXPECT_TRUE (pixelNear (widget_testing::render (clear), 19, 5, red));
}

// The drawing ignores JUCE's highlight, pressed and enabled states: only the
// pointer's presence (hovered) changes it.
TEST (FlatButtons, LookIgnoresPressAndEnablementButNotHover)
{
    UnderLookAndFeel fixture;
    FlatToggleButton audition;
    fixture.place (audition, 200, 54);
    audition.offText = audition.onText = "AUDITION IR";
    // 27 is half of the 54-pixel height.
    audition.cornerSize = 27;

    const auto normal = widget_testing::render (audition);

    // Both changes stay in force for the hovered render below, so hover is the only thing that
    // differs between the second and third images.
    audition.setState (juce::Button::buttonDown);
    audition.setEnabled (false);
    const auto disabledAndDown = widget_testing::render (audition);

    widget_testing::hover (audition, true);
    const auto disabledAndHovered = widget_testing::render (audition);

    // Sample points: inside the rounded left end, near the top edge, and at the centre.
    for (const auto point : { juce::Point<int> (10, 27), juce::Point<int> (100, 5), juce::Point<int> (100, 27) })
    {
        SCOPED_TRACE (point.toString());
        EXPECT_EQ (disabledAndDown.getPixelAt (point.x, point.y), normal.getPixelAt (point.x, point.y));
    }

    EXPECT_NE (disabledAndHovered.getPixelAt (10, 27), normal.getPixelAt (10, 27));
}

namespace
{
// Walks only a's dimensions, so b must be at least as large; every image compared here has the
// same size.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

// With the same colours and size a toggle draws exactly what a push button
// with its current text draws, and every text is drawn in capitals.
TEST (FlatButtons, TextIsTheToggleTextOfTheStateInCapitals)
{
    UnderLookAndFeel fixture;
    FlatToggleButton toggle;
    FlatButton push;
    // Giving the toggle's off colour the push button's on fill lets the two draw identical images
    // when their text matches.
    fixture.place (toggle, 140, 38).setColour (buttonOffColourId, darkColour.withAlpha (0.7f));
    fixture.place (push, 140, 38);

    const auto pushWith = [&push] (const juce::String& text)
    {
        push.setButtonText (text);
        return widget_testing::render (push);
    };

    // Equal images for "Export" and "EXPORT" show that text is drawn in capitals. A differing
    // "EXPO" shows that the text is actually drawn and affects the pixels.
    EXPECT_TRUE (sameImage (pushWith ("Export"), pushWith ("EXPORT")));
    EXPECT_FALSE (sameImage (pushWith ("Export"), pushWith ("EXPO")));

    EXPECT_TRUE (sameImage (widget_testing::render (toggle), pushWith ("OFF")));
    EXPECT_FALSE (sameImage (widget_testing::render (toggle), pushWith ("ON")));

    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (sameImage (widget_testing::render (toggle), pushWith ("ON")));

    // Changed while the toggle is on. Only the letters change case; the brackets and spaces are
    // drawn as given.
    toggle.onText = "< swap >";
    EXPECT_TRUE (sameImage (widget_testing::render (toggle), pushWith ("< SWAP >")));
}

TEST (FlatButtons, RoundButtonFillsACircleOfTwoUnitsLessThanItsSize)
{
    UnderLookAndFeel fixture;
    FlatButton clear;
    fixture.place (clear, 38, 38);
    // Opaque black makes each pixel's alpha equal to its coverage, so the fill can be compared
    // with the reference circle by alpha alone.
    clear.setColour (buttonOnColourId, juce::Colours::black);

    const auto image = widget_testing::render (clear);

    // Reference circle inset by 1 on each side: 38 - 2 = 36 across, starting at (1, 1).
    juce::Image circle (juce::Image::ARGB, 38, 38, true, juce::SoftwareImageType());
    juce::Graphics (circle).fillEllipse (1.0f, 1.0f, 36.0f, 36.0f);

    int worst = 0;

    for (int y = 0; y < 38; ++y)
        for (int x = 0; x < 38; ++x)
            worst = juce::jmax (worst, std::abs (image.getPixelAt (x, y).getAlpha() - circle.getPixelAt (x, y).getAlpha()));

    // 8 out of 255 allows for antialiasing differences along the edge.
    EXPECT_LE (worst, 8) << "the fill departs from the circle";
}

// The fill is inset by one unit on every side; a button too small for that
// fills nothing rather than a shape of negative size.
TEST (FlatButtons, ButtonSmallerThanItsInsetFillsNothing)
{
    UnderLookAndFeel fixture;
    FlatButton tiny;
    tiny.setColour (buttonOnColourId, juce::Colours::black);

    // Each size has at most 2 on one axis, so an inset of 1 on both sides leaves a fill of 0 or
    // less on that axis.
    for (const auto& [width, height] : { std::pair (1, 1), std::pair (2, 2), std::pair (1, 38), std::pair (38, 1) })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        fixture.place (tiny, width, height);
        const auto image = widget_testing::render (tiny);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
    }
}

// A right-button release belongs to the record toggles' spectrum menu.
TEST (FlatButtons, RightButtonReleaseNeitherClicksNorToggles)
{
    UnderLookAndFeel fixture;
    FlatButton push;
    FlatToggleButton target;
    fixture.place (push, 38, 38);
    fixture.place (target, 140, 38);

    // The casts give the initializer list a single element type.
    for (auto* button : { static_cast<juce::Button*> (&push), static_cast<juce::Button*> (&target) })
    {
        SCOPED_TRACE (button == &push ? "push" : "toggle");
        int clicks = 0;
        button->onClick = [&clicks] { ++clicks; };
        const auto clickTogglesState = button == &target;

        // Right button first, while the toggle is still off, so an accidental toggle would show.
        click (*button, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (clicks, 0);
        EXPECT_FALSE (button->getToggleState());

        click (*button, juce::ModifierKeys::leftButtonModifier);
        EXPECT_EQ (clicks, 1);
        EXPECT_EQ (button->getToggleState(), clickTogglesState);
    }
}

TEST (StereoButton, VeilsTheSymbolWhileOffAndPointsAHand)
{
    // Tested outside the fixture, so what is checked here does not rely on CustomLookAndFeel.
    StereoButton stereo;
    stereo.setSize (60, 40);
    EXPECT_EQ (stereo.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    const auto veiled = widget_testing::render (stereo);
    stereo.setToggleState (true, juce::dontSendNotification);
    const auto clear = widget_testing::render (stereo);

    // The two corners and the centre: while off, the whole 60 by 40 area carries the 0x99f0f0f0
    // veil, and while on it stays fully transparent.
    for (const auto point : { juce::Point<int> (0, 0), juce::Point<int> (30, 20), juce::Point<int> (59, 39) })
    {
        SCOPED_TRACE (point.toString());
        EXPECT_TRUE (pixelNear (veiled, point.x, point.y, juce::Colour (0x99f0f0f0)));
        EXPECT_EQ (clear.getPixelAt (point.x, point.y).getAlpha(), 0);
    }
}
