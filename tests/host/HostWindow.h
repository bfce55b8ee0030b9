#pragma once

#include "support/MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's editor as a host shows it: in a real window on an X display.
// scripts/test.sh runs the tests that use it under Xvfb with a window manager.

inline bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

// The host's own window around the plug-in's view; it follows the view's size
// when the plug-in resizes it. As a host does, it closes the view before its
// window: the view's X window lives inside the host's.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioPluginInstance& plugin, bool alwaysOnTop = false)
        : view (plugin.createEditorIfNeeded())
    {
        if (view == nullptr)
            return;

        setOpaque (true);
        addAndMakeVisible (*view);
        setSize (view->getWidth(), view->getHeight());
        addToDesktop (0);
        setAlwaysOnTop (alwaysOnTop);
        setVisible (true);
    }

    ~HostWindow() override
    {
        view.reset();
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == view.get())
            setSize (view->getWidth(), view->getHeight());
    }

    juce::String xWindowId() const
    {
        return "0x" + juce::String::toHexString ((juce::pointer_sized_int) getPeer()->getNativeHandle());
    }

    std::unique_ptr<juce::AudioProcessorEditor> view;
};

// Runs a command (xdotool, import) to its end while the message loop keeps
// running, so that the window sees the events it sends. False when it failed.
inline bool runWhilePumping (const juce::StringArray& command, int timeoutMs = 20000)
{
    juce::ChildProcess process;

    if (! process.start (command))
        return false;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (process.isRunning() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (5);

    return ! process.isRunning() && process.getExitCode() == 0;
}
