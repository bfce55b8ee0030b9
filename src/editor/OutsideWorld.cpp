#include "editor/OutsideWorld.h"

#include <juce_gui_basics/juce_gui_basics.h>

std::optional<int> OutsideWorld::primaryDisplayUserAreaHeight() const
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea.getHeight();

    return std::nullopt;
}
