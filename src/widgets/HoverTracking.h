#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Adds the hover flag that the knobs and flat buttons brighten with. It follows
// the pointer's entry and exit only, never JUCE's highlight or pressed state, so
// a widget looks hovered exactly while the pointer is over it, enabled or not.
// The base repaints on entry and exit itself, and that paint reads the flag.
template <typename ComponentBase>
class HoverTracking : public ComponentBase
{
public:
    using ComponentBase::ComponentBase;

    void mouseEnter (const juce::MouseEvent& event) override
    {
        hovered = true;
        ComponentBase::mouseEnter (event);
    }

    void mouseExit (const juce::MouseEvent& event) override
    {
        hovered = false;
        ComponentBase::mouseExit (event);
    }

    // Written by the mouse handlers, read by paint; message thread only.
    bool hovered = false;
};
