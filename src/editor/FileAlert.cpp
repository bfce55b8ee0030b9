/*
 * Builds the warning for a failed save or export and shows any FileAlert without blocking, so the
 * caller returns before the user presses "OK".
 */
#include "editor/FileAlert.h"

FileAlert writeFailedAlert (const juce::String& title, const juce::String& what,
                            const juce::File& file, const juce::Result& reason)
{
    return { juce::MessageBoxIconType::WarningIcon, title,
             what + " could not be written to \"" + file.getFullPathName() + "\": " + reason.getErrorMessage()
                 + ".\nAny file that was there before is unchanged." };
}

void showFileAlert (const FileAlert& alert, juce::Component* associatedComponent)
{
    juce::AlertWindow::showMessageBoxAsync (alert.icon, alert.title, alert.message, "OK", associatedComponent);
}
