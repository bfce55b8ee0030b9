#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Counts the repaints that a component asks for, without a window: JUCE hands
// every repaint of a component to its cached image first, and this one counts
// and goes no further. The component owns it; keep the pointer that `on` gives.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& on (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setCachedComponentImage (counter);
        counter->repaints = 0; // installing it repaints once
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++repaints; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return false; }
    void releaseResources() override {}

    int repaints = 0;
};
