/*
 * Draws the corner triangle and tracks whether the pointer is over it, swapping the cursor and
 * repainting on each move or exit.
 */
#include "widgets/CornerHandleTw.h"

namespace
{
constexpr int defaultSize = 24;
constexpr float hoveredAlphaFactor = 1.5f;
} // namespace

CornerHandleTw::CornerHandleTw()
{
    setSize (defaultSize, defaultSize);
}

// The triangle is the lower-right half of the square, anti-diagonal included.
void CornerHandleTw::mouseMove (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    // The pointer counts as on the triangle when x + y reaches the width. With width 24, point
    // (10, 14) sums to 24 and counts, while (10, 13) does not.
    hovered = position.x + position.y >= getWidth();

    // The base call runs first so mouse listeners such as the editor still get the move.
    juce::Component::mouseMove (event);
    setMouseCursor (hovered ? juce::MouseCursor::BottomRightCornerResizeCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void CornerHandleTw::mouseExit (const juce::MouseEvent& event)
{
    hovered = false;

    juce::Component::mouseExit (event);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void CornerHandleTw::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    juce::Path triangle;
    // The path runs from bottom-left to top-right to bottom-right, filling the lower-right half.
    triangle.startNewSubPath (0.0f, height);
    triangle.lineTo (width, 0.0f);
    triangle.lineTo (width, height);
    triangle.closeSubPath();

    g.setColour (hovered ? handleColour.withMultipliedAlpha (hoveredAlphaFactor) : handleColour);
    g.fillPath (triangle);
}

void CornerHandleTw::resized()
{
    // Repainting redraws the triangle at the new size.
    repaint();
}
