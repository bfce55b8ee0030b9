#include "widgets/RotaryKnobSmall.h"
#include "widgets/RotaryKnobTw.h"

#include "widgets/WidgetTesting.h"

#include <cmath>


namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// The pixel under the point at this distance from the centre, at this angle:
// radians, 0 at 12 o'clock, clockwise positive, as the knobs' arcs are given.
juce::Point<int> pixelAt (double centre, double distance, double angle)
{
    return { (int) std::floor (centre + distance * std::sin (angle)),
             (int) std::floor (centre - distance * std::cos (angle)) };
}

// The drawn pointer's direction in the same terms: it starts at 9 o'clock and
// turns clockwise with the value, from lower left (0) through the top (0.5) to
// lower right (1), a little short of the arcs' ends.
double pointerDirection (double proportion)
{
    return -0.5 * pi + ((1.5 - 2.0 / 150.0) * proportion - (0.25 - 2.0 / 300.0)) * pi;
}

// The arcs are curved strokes two units wide: their pixels are nearly, not
// exactly, covered.
::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected)
{
    return widget_testing::pixelNear (image, x, y, expected, 5);
}

bool drawsDarkAt (const juce::Image& image, juce::Point<int> pixel)
{
    const auto colour = image.getPixelAt (pixel.x, pixel.y);
    return colour.getAlpha() > 100 && colour.getBrightness() < 0.5f;
}

// A knob as the editor sets it up: line width 2.
template <typename Knob>
struct EditorKnob
{
    EditorKnob (int width, int height)
    {
        knob.setSize (width, height);
        knob.lineThickness = 2.0;
    }

    juce::Image renderAt (double proportion)
    {
        knob.setValue (proportion, juce::dontSendNotification);
        return widget_testing::render (knob);
    }

    Knob knob;
};

const juce::Colour restColour = juce::Colour ((juce::uint8) 97, 153, 171).withAlpha (0.22f);
const juce::Colour valueColour { (juce::uint8) 103, 163, 206 };
const juce::Colour ringColour = juce::Colours::black.withAlpha (0.7f);
const juce::Colour smallRingColour = juce::Colours::black.withAlpha (0.5f);
} // namespace

TEST (RotaryKnobs, AreContinuousVerticalDragSlidersWithoutTextBox)
{
    RotaryKnobTw large;
    RotaryKnobSmall small;

    for (juce::Slider* knob : { static_cast<juce::Slider*> (&large), static_cast<juce::Slider*> (&small) })
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (knob->getMinimum(), 0.0);
        EXPECT_EQ (knob->getMaximum(), 1.0);
        EXPECT_EQ (knob->getInterval(), 0.0);
    }

    EXPECT_FALSE (large.hovered);
    EXPECT_TRUE (large.drawArc);
    EXPECT_EQ (large.lineThickness, 4.0);
    EXPECT_FALSE (small.hovered);
    EXPECT_EQ (small.lineThickness, 3.0);
}

TEST (RotaryKnobs, LargeKnobDragSensitivityIsTwiceItsHeightButAtLeast100)
{
    RotaryKnobTw knob;
    EXPECT_EQ (knob.getMouseDragSensitivity(), 100) << "before any size";

    for (const auto& [height, sensitivity] : { std::pair (40, 100), std::pair (50, 100), std::pair (70, 140) })
    {
        knob.setSize (60, height);
        EXPECT_EQ (knob.getMouseDragSensitivity(), sensitivity) << "height " << height;
    }
}

// At the editor's size (60 x 70, line 2) the arcs run on radius 28 around
// (30, 30) from -135 to 135 degrees; the value arc ends at the value's angle.
TEST (RotaryKnobs, LargeKnobValueArcRestArcAndPointerFollowTheValue)
{
    EditorKnob<RotaryKnobTw> large (60, 70);

    struct Case
    {
        double proportion;
        juce::Colour left, top, right;
    };

    const Case cases[] = {
        { 0.0, restColour, restColour, restColour },
        { 0.5, valueColour, juce::Colour(), restColour },
        { 1.0, valueColour, valueColour, valueColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.proportion);
        const auto image = large.renderAt (c.proportion);

        EXPECT_TRUE (pixelNear (image, 2, 30, c.left));
        EXPECT_TRUE (pixelNear (image, 58, 30, c.right));

        if (! c.top.isTransparent())
        {
            EXPECT_TRUE (pixelNear (image, 30, 2, c.top));
        }

        // Nothing in the arcs' gap at the bottom, and the ring around radius 20.
        EXPECT_EQ (image.getPixelAt (30, 57).getAlpha(), 0);
        EXPECT_TRUE (pixelNear (image, 10, 30, ringColour));

        // The pointer lies along its direction and not along the opposite one.
        const auto direction = pointerDirection (c.proportion);
        EXPECT_TRUE (drawsDarkAt (image, pixelAt (30.0, 12.0, direction)));
        EXPECT_FALSE (drawsDarkAt (image, pixelAt (30.0, 12.0, direction + pi)));
    }
}

TEST (RotaryKnobs, LargeKnobWithoutArcsDrawsRingAndPointerOnly)
{
    EditorKnob<RotaryKnobTw> large (60, 70);
    large.knob.drawArc = false;
    const auto image = large.renderAt (1.0);

    for (const auto point : { juce::Point<int> (2, 30), juce::Point<int> (30, 2), juce::Point<int> (58, 30) })
        EXPECT_EQ (image.getPixelAt (point.x, point.y).getAlpha(), 0) << point.toString();

    EXPECT_TRUE (pixelNear (image, 10, 30, ringColour));
    EXPECT_TRUE (drawsDarkAt (image, pixelAt (30.0, 12.0, pointerDirection (1.0))));
}

TEST (RotaryKnobs, LargeKnobBrightensWhileHovered)
{
    EditorKnob<RotaryKnobTw> large (60, 70);

    widget_testing::hover (large.knob, true);
    EXPECT_TRUE (large.knob.hovered);
    auto image = large.renderAt (0.5);
    EXPECT_TRUE (pixelNear (image, 2, 30, valueColour.brighter (0.1f)));
    EXPECT_TRUE (pixelNear (image, 58, 30, restColour.brighter (0.1f)));
    EXPECT_TRUE (pixelNear (image, 10, 30, ringColour.brighter (0.3f)));

    widget_testing::hover (large.knob, false);
    EXPECT_FALSE (large.knob.hovered);
    image = large.renderAt (0.5);
    EXPECT_TRUE (pixelNear (image, 2, 30, valueColour));
}

// The drawing is the square of the width at the top: a taller knob draws the
// same and leaves the rows below the square empty.
TEST (RotaryKnobs, LargeKnobDrawsInTheSquareOfItsWidth)
{
    EditorKnob<RotaryKnobTw> square (60, 60);
    EditorKnob<RotaryKnobTw> tall (60, 70);
    const auto squareImage = square.renderAt (0.3);
    const auto tallImage = tall.renderAt (0.3);

    int differences = 0, paintedBelow = 0;

    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 60; ++x)
            if (y < 60)
                differences += squareImage.getPixelAt (x, y) != tallImage.getPixelAt (x, y) ? 1 : 0;
            else
                paintedBelow += tallImage.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;

    EXPECT_EQ (differences, 0);
    EXPECT_EQ (paintedBelow, 0);
}

// At 38 x 38 with line 2 the ring runs on radius 17 around (19, 19); its two
// arcs must close the circle on either side of the pointer, whatever the value.
TEST (RotaryKnobs, SmallKnobRingStaysWholeAndUniformAcrossTheValueRange)
{
    EditorKnob<RotaryKnobSmall> small (38, 38);

    for (const auto proportion : { 0.0, 0.25, 0.4999, 0.5, 0.5001, 0.75, 1.0 })
    {
        SCOPED_TRACE (proportion);
        const auto image = small.renderAt (proportion);
        const auto direction = pointerDirection (proportion);

        for (int step = 0; step < 16; ++step)
        {
            const auto angle = step * pi / 8.0;
            const auto offPointer = std::abs (std::remainder (angle - direction, 2.0 * pi));

            if (offPointer > pi / 6.0)
            {
                const auto pixel = pixelAt (19.0, 17.0, angle);
                EXPECT_GT (image.getPixelAt (pixel.x, pixel.y).getAlpha(), 60) << "gap at step " << step;
                EXPECT_LE (image.getPixelAt (pixel.x, pixel.y).getAlpha(), 130) << "overlap at step " << step;
            }
        }

        EXPECT_TRUE (drawsDarkAt (image, pixelAt (19.0, 12.0, direction)));
        EXPECT_FALSE (drawsDarkAt (image, pixelAt (19.0, 12.0, direction + pi)));
    }
}

TEST (RotaryKnobs, SmallKnobBrightensRingAndPointerWhileHovered)
{
    EditorKnob<RotaryKnobSmall> small (38, 38);
    widget_testing::hover (small.knob, true);

    for (const auto proportion : { 0.25, 0.75 })
    {
        SCOPED_TRACE (proportion);
        const auto image = small.renderAt (proportion);
        EXPECT_TRUE (pixelNear (image, 1, 19, smallRingColour.brighter (0.3f)));
        EXPECT_TRUE (pixelNear (image, 36, 19, smallRingColour.brighter (0.3f)));
        EXPECT_TRUE (pixelNear (image, 19, 36, smallRingColour.brighter (0.3f)));
    }
}
