#include "widgets/CornerHandleTw.h"

#include "widgets/WidgetTesting.h"

using widget_testing::mouseEvent;
using widget_testing::pixelNear;

TEST (CornerHandleTw, StartsAsA24SquareInQuarterWhite)
{
    const CornerHandleTw handle;
    EXPECT_EQ (handle.getWidth(), 24);
    EXPECT_EQ (handle.getHeight(), 24);
    EXPECT_FALSE (handle.hovered);
    EXPECT_EQ (handle.handleColour.getARGB(), 0x40ffffffu);
}

// The triangle is where x + y reaches the width; moving off it or leaving the
// handle drops the highlight and the resize cursor at once.
TEST (CornerHandleTw, HoverAndCursorFollowTheAntiDiagonal)
{
    // Made here, not at namespace scope: under an X display a cursor opens JUCE's
    // X11 connection, which has to come after JUCE starts and go before it ends.
    const juce::MouseCursor resizeCursor { juce::MouseCursor::BottomRightCornerResizeCursor };
    const juce::MouseCursor normalCursor { juce::MouseCursor::NormalCursor };
    CornerHandleTw handle;

    struct Move
    {
        int x, y;
        bool hovers;
    };

    const Move moves[] = {
        { 12, 12, true }, { 23, 0, false }, { 23, 1, true }, { 0, 23, false },
        { 1, 23, true },  { 0, 0, false },  { 23, 23, true },
    };

    for (const auto& move : moves)
    {
        SCOPED_TRACE (juce::String (move.x) + ", " + juce::String (move.y));
        handle.mouseMove (mouseEvent (handle, move.x, move.y));
        EXPECT_EQ (handle.hovered, move.hovers);
        EXPECT_EQ (handle.getMouseCursor(), move.hovers ? resizeCursor : normalCursor);
    }

    handle.mouseExit (mouseEvent (handle, 30, 30));
    EXPECT_FALSE (handle.hovered);
    EXPECT_EQ (handle.getMouseCursor(), normalCursor);
}

TEST (CornerHandleTw, FillsTheLowerRightTriangleBrighterWhileHovered)
{
    CornerHandleTw handle;

    auto image = widget_testing::render (handle);
    EXPECT_TRUE (pixelNear (image, 20, 20, juce::Colour (0x40ffffff)));
    EXPECT_TRUE (pixelNear (image, 22, 3, juce::Colour (0x40ffffff)));
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 2).getAlpha(), 0);

    handle.mouseMove (mouseEvent (handle, 20, 20));
    image = widget_testing::render (handle);
    EXPECT_TRUE (pixelNear (image, 20, 20, juce::Colour (0x60ffffff)));
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);
}

// The editor sizes the handle in window pixels (15 at a 900-wide window).
TEST (CornerHandleTw, TriangleCoversHalfTheSquareAtAnySize)
{
    CornerHandleTw handle;

    for (const auto size : { 24, 15, 6 })
    {
        SCOPED_TRACE (size);
        handle.setSize (size, size);
        const auto image = widget_testing::render (handle);

        double coverage = 0.0;

        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                coverage += image.getPixelAt (x, y).getAlpha() / (double) 0x40;

        EXPECT_NEAR (coverage, size * size / 2.0, size * 0.1);
    }
}
