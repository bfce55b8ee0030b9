#pragma once

#include "editor/SpectrumFile.h"
#include "processor/PluginProcessor.h"

// The two record toggles, "TARGET" and "SOURCE", as a match run presses them: a
// click starts that side's recording, the next click on it stops it.
class RecordButtons
{
public:
    virtual ~RecordButtons() = default;
    virtual void click (SpectrumSide side) = 0;
};

// Stands in for the editor's buttons: sets on the processor what a click on a
// record toggle sets ("Audition" and "Live" off, the capture restarted, the
// recording flags), without an editor.
class EngineFlagButtons : public RecordButtons
{
public:
    explicit EngineFlagButtons (MurkwellAudioProcessor& processorToDrive) : processor (processorToDrive) {}

    void click (SpectrumSide side) override;

private:
    MurkwellAudioProcessor& processor;
    bool targetOn = false, sourceOn = false;
};
