#pragma once

#include "editor/FileAlert.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

// What the editor asks of the world outside the plug-in: the display's size, the
// file dialogs, the web browser, menus and message boxes. The editor holds one;
// tests give it their own so that nothing they run depends on the machine's
// display or opens anything they cannot close. Message thread only.
class OutsideWorld
{
public:
    virtual ~OutsideWorld() = default;

    // The usable height of the primary display in pixels, or nothing when the
    // system reports no display.
    virtual std::optional<int> primaryDisplayUserAreaHeight() const;

    // A file dialog not yet shown: a native one, file packages not taken for
    // folders, no parent component.
    virtual std::unique_ptr<juce::FileChooser> makeFileChooser (const juce::String& title,
                                                               const juce::String& initialPath,
                                                               const juce::String& patterns);

    // Shows the dialog without waiting (flags as for juce::FileChooser::launchAsync).
    // When it closes, onClosed gets the chosen file, or a file without a name when
    // the user cancelled. The chooser must outlive the dialog.
    virtual void launchFileChooser (juce::FileChooser& chooser, int flags,
                                    std::function<void (const juce::File&)> onClosed);

    // Opens the page in the default web browser; whether that worked is not known.
    virtual void openWebPage (const juce::URL& address);

    // Shows the menu at the mouse without waiting; onResult gets the chosen item's
    // ID, or 0 when the menu was dismissed.
    virtual void showMenu (juce::PopupMenu menu, std::function<void (int)> onResult);

    // Shows the alert without waiting, over the given component.
    virtual void showAlert (const FileAlert& alert, juce::Component* associatedComponent);
};
