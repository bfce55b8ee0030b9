#pragma once

#include "editor/PluginEditor.h"

// The editor's two record toggles, "TARGET" and "SOURCE", clicked as a user
// clicks them: pressed and released with the left mouse button, so that JUCE's
// button toggles itself and runs the editor's action. A click starts that side's
// recording, the next click on it stops it. Message thread.
class RecordButtons
{
public:
    explicit RecordButtons (MurkwellAudioProcessorEditor& editorToClick) : editor (editorToClick) {}

    void click (SpectrumSide side);

private:
    MurkwellAudioProcessorEditor& editor;
};
