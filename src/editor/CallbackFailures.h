#pragma once

#include "editor/OutsideWorld.h"

#include <exception>

// Runs what a dialog, a menu or a button calls back so that nothing it throws
// leaves it: JUCE's message loop would pass the exception on into the host,
// which ends when JUCE's catching of unhandled exceptions is off. A failure is
// shown instead, as an alert with the title of the operation that failed.
// Message thread.
template <typename Callback>
void runShowingFailure (OutsideWorld& world, juce::Component* over, const char* failedTitle, Callback&& callback) noexcept
{
    try
    {
        try
        {
            callback();
        }
        catch (const std::exception& e)
        {
            world.showAlert (FileAlert { juce::MessageBoxIconType::WarningIcon, failedTitle,
                                         juce::String ("It failed: ") + e.what() + "." },
                             over);
        }
        catch (...)
        {
            world.showAlert (FileAlert { juce::MessageBoxIconType::WarningIcon, failedTitle, "It failed." }, over);
        }
    }
    catch (...)
    {
        // Not even the alert could be shown: there is nothing left to report with.
    }
}
