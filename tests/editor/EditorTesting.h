#pragma once

#include "editor/PluginEditor.h"
#include "processor/PluginSettings.h"

#include "support/ScopedHome.h"

#include <optional>

// A display of a chosen height in place of the machine's.
class FixedDisplay : public OutsideWorld
{
public:
    explicit FixedDisplay (std::optional<int> userAreaHeight) : height (userAreaHeight) {}
    std::optional<int> primaryDisplayUserAreaHeight() const override { return height; }

private:
    std::optional<int> height;
};

// A processor and its editor, opened with the given remembered width on a
// display of the given height, in a scratch home.
struct OpenEditor
{
    explicit OpenEditor (int rememberedWidth = 1400, std::optional<int> displayHeight = 1080)
    {
        pluginSettings.pluginWidth = rememberedWidth;
        saveSettings (pluginSettings);
        editor = std::make_unique<MurkwellAudioProcessorEditor> (processor, std::make_unique<FixedDisplay> (displayHeight));
    }

    ScopedHome home;
    MurkwellAudioProcessor processor;
    std::unique_ptr<MurkwellAudioProcessorEditor> editor;
};
