#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Headless helpers for the widget tests: drawing a component into an image the
// way a window would, and feeding it mouse events without a window.
namespace widget_testing
{
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

inline juce::MouseEvent mouseEvent (juce::Component& component,
                                    juce::Point<float> position,
                                    juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             position,
                             now,
                             1,
                             false);
}

inline juce::MouseEvent mouseEvent (juce::Component& component, int x, int y, juce::ModifierKeys mods = {})
{
    return mouseEvent (component, juce::Point<float> ((float) x, (float) y), mods);
}

// The pointer entering (at the centre) or leaving the component.
inline void hover (juce::Component& component, bool entering)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();

    if (entering)
        component.mouseEnter (mouseEvent (component, centre));
    else
        component.mouseExit (mouseEvent (component, centre * 3.0f));
}

// A press and release in the middle of the component with the given button.
inline void click (juce::Component& component, juce::ModifierKeys button)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown (mouseEvent (component, centre, button));
    component.mouseUp (mouseEvent (component, centre, button));
}

// Pixels are compared unpremultiplied, so a translucent fill loses a little
// precision on the way through the image.
inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha())
        && (expected.getAlpha() == 0
            || (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
                && near (actual.getBlue(), expected.getBlue()))))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
{
    return colourNear (image.getPixelAt (x, y), expected, tolerance) << " at " << x << ", " << y;
}
} // namespace widget_testing
