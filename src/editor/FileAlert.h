#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A message about a file the user chose: what the spectrum files and the
// impulse-response export hand back for the editor to show. Message thread.
struct FileAlert
{
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::WarningIcon;
    juce::String title;
    juce::String message;
};

// The titles of the alerts for the file operations that fail.
constexpr auto spectrumNotLoadedTitle = "Spectrum Not Loaded";
constexpr auto spectrumNotSavedTitle = "Spectrum Not Saved";
constexpr auto exportFailedTitle = "Impulse Response Not Exported";

// "... could not be written to <path>: <reason>. ..." for a failed save or export.
FileAlert writeFailedAlert (const juce::String& title, const juce::String& what,
                            const juce::File& file, const juce::Result& reason);

// Shows the alert without waiting, with one "OK" button, over the given component.
void showFileAlert (const FileAlert& alert, juce::Component* associatedComponent);
