#pragma once

#include "editor/PluginEditor.h"
#include "processor/PluginSettings.h"

#include "support/ScopedHome.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// The world outside as a test sets it up: a display of a chosen height, and file
// dialogs, menus, alerts and a browser that open nothing. The test plays the
// user: it picks the file a dialog would give, or the menu item.
class TestWorld : public OutsideWorld
{
public:
    explicit TestWorld (std::optional<int> userAreaHeight) : height (userAreaHeight) {}

    std::optional<int> primaryDisplayUserAreaHeight() const override { return height; }

    struct Dialog
    {
        juce::String title, initialPath, patterns;
        int flags = 0;
    };

    std::unique_ptr<juce::FileChooser> makeFileChooser (const juce::String& title, const juce::String& initialPath,
                                                       const juce::String& patterns) override
    {
        if (std::exchange (failNextDialog, false))
            throw std::bad_alloc();

        dialogs.push_back ({ title, initialPath, patterns, 0 });
        return OutsideWorld::makeFileChooser (title, initialPath, patterns); // made, never shown
    }

    void launchFileChooser (juce::FileChooser&, int flags, std::function<void (const juce::File&)> onClosed) override
    {
        dialogs.back().flags = flags;
        openDialog = std::move (onClosed);
    }

    void openWebPage (const juce::URL& address) override { openedPages.add (address.toString (true)); }

    void showMenu (juce::PopupMenu menu, std::function<void (int)> onResult) override
    {
        menus.push_back (std::move (menu));
        openMenu = std::move (onResult);
    }

    void showAlert (const FileAlert& alert, juce::Component*) override
    {
        if (std::exchange (failNextAlert, false))
            throw std::runtime_error ("no window for the alert");

        alerts.push_back (alert);
    }

    // The user closes the open dialog with this file (a file without a name cancels).
    void choose (const juce::File& file) { std::exchange (openDialog, {}) (file); }

    // The user picks this item of the open menu (0 dismisses it).
    void pick (int item) { std::exchange (openMenu, {}) (item); }

    std::optional<int> height;
    std::vector<Dialog> dialogs;
    std::function<void (const juce::File&)> openDialog;
    juce::StringArray openedPages;
    std::vector<juce::PopupMenu> menus;
    std::function<void (int)> openMenu;
    std::vector<FileAlert> alerts;

    // Failures a test plants: the next dialog cannot be made, the next alert
    // cannot be shown, as when the system runs out of memory or windows.
    bool failNextDialog = false;
    bool failNextAlert = false;
};

// A processor and its editor, opened with the given remembered width on a
// display of the given height, in a scratch home.
struct OpenEditor
{
    explicit OpenEditor (int rememberedWidth = 1400, std::optional<int> displayHeight = 1080)
    {
        pluginSettings.pluginWidth = rememberedWidth;
        saveSettings (pluginSettings);
        open (displayHeight);
    }

    // Opens a new editor on the same processor, as a host does when the view opens again.
    void open (std::optional<int> displayHeight = 1080)
    {
        editor.reset();
        auto testWorld = std::make_unique<TestWorld> (displayHeight);
        world = testWorld.get();
        editor = std::make_unique<MurkwellAudioProcessorEditor> (processor, std::move (testWorld));
    }

    ScopedHome home;
    MurkwellAudioProcessor processor;
    std::unique_ptr<MurkwellAudioProcessorEditor> editor;
    TestWorld* world = nullptr; // the editor's own
};
