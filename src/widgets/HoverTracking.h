#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Adds the hover flag that the knobs and flat buttons brighten with. It follows
// the pointer's entry and exit only, never JUCE's highlight or pressed state, so
// a widget looks hovered exactly while the pointer is over it, enabled or not.
// It repaints on entry and exit itself: JUCE repaints a button only when its
// state changes, and a disabled button's state never does.
template <typename ComponentBase>
class HoverTracking : public ComponentBase
{
public:
    using ComponentBase::ComponentBase;

    void mouseEnter (const juce::MouseEvent& event) override
    {
        hovered = true;
        ComponentBase::mouseEnter (event);
        this->repaint();
    }

    void mouseExit (const juce::MouseEvent& event) override
    {
        hovered = false;
        ComponentBase::mouseExit (event);
        this->repaint();
    }

    // Written by the mouse handlers, read by paint; message thread only.
    bool hovered = false;
};
