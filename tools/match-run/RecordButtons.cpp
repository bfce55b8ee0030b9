#include "RecordButtons.h"

namespace
{
juce::MouseEvent leftButtonEvent (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                             &component, now, centre, now, 1, false);
}
} // namespace

void RecordButtons::click (SpectrumSide side)
{
    // As the window's mouse would reach it: through the component.
    juce::Component& button = side == SpectrumSide::target ? editor.targetButton : editor.sourceButton;
    const auto event = leftButtonEvent (button);

    // The button clicks on the release of a press that it saw.
    button.mouseDown (event);
    button.mouseUp (event);
}
