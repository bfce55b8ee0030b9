#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The resize grip in the editor's lower-right corner: a translucent triangle
// that brightens, with the diagonal resize cursor, while the pointer is on it.
// The dragging itself is the editor's, which listens to the handle's mouse
// events; the handle is placed in window pixels, never scaled.
class CornerHandleTw : public juce::Component
{
public:
    CornerHandleTw();
    ~CornerHandleTw() override = default;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Written by the mouse handlers, read by paint; message thread only.
    bool hovered = false;
    juce::Colour handleColour = juce::Colour::fromHSL (1.0f, 1.0f, 1.0f, 0.25f);
};
