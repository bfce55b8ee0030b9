/*
 * Serves each request with the real desktop: the display query, native file dialogs, the browser,
 * popup menus and alert boxes. Each method is a thin pass-through to JUCE or to showFileAlert.
 * Being virtual, any of them can be replaced by a subclass.
 */
#include "editor/OutsideWorld.h"

std::optional<int> OutsideWorld::primaryDisplayUserAreaHeight() const
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea.getHeight();

    return std::nullopt;
}

std::unique_ptr<juce::FileChooser> OutsideWorld::makeFileChooser (const juce::String& title,
                                                                  const juce::String& initialPath,
                                                                  const juce::String& patterns)
{
    // Returned unshown; the caller must keep it alive until the dialog launched on it has closed.
    return std::make_unique<juce::FileChooser> (title, juce::File (initialPath), patterns, true, false, nullptr);
}

void OutsideWorld::launchFileChooser (juce::FileChooser& chooser, int flags,
                                      std::function<void (const juce::File&)> onClosed)
{
    // The callback is moved into the lambda so that it lives as long as the pending dialog, not
    // just this call.
    chooser.launchAsync (flags, [done = std::move (onClosed)] (const juce::FileChooser& closed)
                         { done (closed.getResult()); });
}

void OutsideWorld::openWebPage (const juce::URL& address)
{
    address.launchInDefaultBrowser();
}

void OutsideWorld::showMenu (juce::PopupMenu menu, std::function<void (int)> onResult)
{
    // Default options place the menu at the mouse; the callback is handed on unchanged.
    menu.showMenuAsync (juce::PopupMenu::Options(), std::move (onResult));
}

void OutsideWorld::showAlert (const FileAlert& alert, juce::Component* associatedComponent)
{
    showFileAlert (alert, associatedComponent);
}
