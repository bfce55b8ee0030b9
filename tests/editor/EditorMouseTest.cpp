/*
 * Drives the editor's mouse handlers directly with built events and checks several behaviours:
 * corner-drag resizing, what a release saves to the settings file, the title strip's cursor and
 * link, and the right-press menus on the record toggles. Each test builds an OpenEditor, whose
 * TestWorld records pages, menus and dialogs instead of opening them, so assertions read what the
 * editor asked for. A corner resize needs its calls in order: mouseDown on the handle records the
 * start width, mouseDrag resizes, and only mouseUp writes the width to disk.
 */
#include "editor/EditorSize.h"
#include "editor/EditorTesting.h"

#include "support/StoppedWorker.h"

#include <gtest/gtest.h>

namespace
{
// A mouse event on a component, with the press that began it.
juce::MouseEvent event (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods = {},
                        std::optional<juce::Point<int>> pressedAt = std::nullopt)
{
    // One timestamp serves as both the event time and the press time, so each event reads as a
    // single instant.
    const auto now = juce::Time::getCurrentTime();
    // With no pressedAt the press point is the position itself, giving zero drag distance, and the
    // final flag reports a drag only when an earlier press point was given.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             pressedAt.value_or (position).toFloat(), now, 1, pressedAt.has_value());
}

// Shared button sets. A right press still starts a corner resize but opens neither the title link
// nor anything on a plain toggle.
const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

// Tests delete this file to see whether a release writes it again.
juce::File settingsFile() { return juce::File (getSettingsFolder()).getChildFile ("Settings.json"); }

int savedWidth()
{
    // A fresh PluginSettings filled from disk, so the result is the saved width and not the
    // in-memory pluginSettings.
    PluginSettings saved;
    loadSettings (saved);
    return saved.pluginWidth;
}

// Presses the corner handle, drags it by (dx, dy) and releases it.
void dragCorner (MurkwellAudioProcessorEditor& e, int dx, int dy)
{
    // No mouseUp here, so callers can check the editor mid-drag, before anything is saved.
    auto& handle = e.cornerHandle;
    const juce::Point<int> start { 5, 5 };
    e.mouseDown (event (handle, start, left));
    // The drag event carries start as its press point, so the editor sees an offset of exactly
    // (dx, dy) from (5, 5).
    e.mouseDrag (event (handle, start + juce::Point<int> (dx, dy), left, start));
}

// Left as the press set it for every other test.
struct CurrentButtons
{
    // Sets the global modifier state for the object's lifetime and clears it on destruction, so no
    // button stays held after the scope.
    explicit CurrentButtons (juce::ModifierKeys buttons) { juce::ModifierKeys::currentModifiers = buttons; }
    ~CurrentButtons() { juce::ModifierKeys::currentModifiers = {}; }
};
} // namespace

// Worked example from the first row: a 1000 wide editor dragged 200 right and 50 up grows by the
// larger move, to 1200 by 651. Shrinking stops at 900 by 488, growing at 1400 by 760.
TEST (EditorMouse, TheCornerDragTable)
{
    struct Case
    {
        const char* why;
        int startWidth;
        // nullopt makes TestWorld report no display at all.
        std::optional<int> displayHeight;
        int dx, dy;
        int width, height;
    };

    const Case cases[] = {
        { "the larger of the two moves wins", 1000, 1080, 200, -50, 1200, 651 },
        { "the floor", 1000, 1080, -300, -400, 900, 488 },
        { "the ceiling", 1300, 1080, 500, 0, 1400, 760 },
        { "downwards alone", 1000, 1080, -10, 100, 1100, 597 },
        { "a 700 pixel display", 1000, 700, 500, 0, 1160, 629 },
        { "a 540 pixel display, wider", 1000, 540, 300, 0, 895, 485 },
        { "a 540 pixel display, narrower: below the floor", 1000, 540, -300, -400, 895, 485 },
        { "no display reported", 1000, std::nullopt, 600, 0, 1400, 760 },
        // A display lower than the smallest editor (488) counts as none.
        { "a 0 pixel display", 1000, 0, 600, 0, 1400, 760 },
        { "a 10 pixel display, narrower", 1000, 10, -300, -400, 900, 488 },
        { "a 487 pixel display", 1000, 487, 100, 0, 1100, 597 },
        { "a 488 pixel display holds the smallest editor: its limit wins", 1000, 488, 100, 0, 808, 438 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // Each case gets a fresh editor and scratch home, so the saved width starts at
        // c.startWidth.
        OpenEditor open (c.startWidth, c.displayHeight);
        auto& e = *open.editor;

        dragCorner (e, c.dx, c.dy);
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_EQ (e.cornerHandle.getRight(), c.width) << "the handle follows the corner";
        EXPECT_EQ (savedWidth(), c.startWidth) << "nothing is saved before the release";

        // The release ends the resize: both the in-memory and the saved width take the new value,
        // and the drag state resets with dragStartWidth back to 0.
        e.mouseUp (event (e.cornerHandle, { 0, 0 }, left));
        EXPECT_EQ (pluginSettings.pluginWidth, c.width);
        EXPECT_EQ (savedWidth(), c.width);
        EXPECT_FALSE (e.resizing);
        EXPECT_EQ (e.dragStartWidth, 0);
    }
}

TEST (EditorMouse, WhatAReleaseSaves)
{
    OpenEditor open (1111);
    auto& e = *open.editor;

    // A press and release on the corner without moving saves the unchanged width.
    ASSERT_TRUE (settingsFile().deleteFile());
    // A right press on the handle still starts a resize and records the start width.
    e.mouseDown (event (e.cornerHandle, { 3, 3 }, right));
    EXPECT_TRUE (e.resizing) << "with any button";
    EXPECT_EQ (e.dragStartWidth, 1111);
    e.mouseUp (event (e.cornerHandle, { 3, 3 }, right));
    // The file was deleted above, so its width shows that the release wrote it even with no
    // change.
    EXPECT_EQ (savedWidth(), 1111);

    // A release that ends no resize saves nothing, and a drag that began elsewhere resizes nothing.
    ASSERT_TRUE (settingsFile().deleteFile());
    // These events name a knob, not the handle, so no resize starts and the release has no resize
    // to end; the deleted file staying absent proves nothing was written.
    e.mouseDown (event (e.rotaryKnobs[0], { 5, 5 }, left));
    e.mouseDrag (event (e.rotaryKnobs[0], { 300, 300 }, left, juce::Point<int> (5, 5)));
    e.mouseUp (event (e.rotaryKnobs[0], { 300, 300 }, left));
    EXPECT_EQ (e.getWidth(), 1111);
    EXPECT_FALSE (settingsFile().exists());
}

TEST (EditorMouse, TheNextEditorOpensAtTheDraggedWidth)
{
    OpenEditor open (1000);
    dragCorner (*open.editor, 200, 0);
    open.editor->mouseUp (event (open.editor->cornerHandle, { 0, 0 }, left));

    // An unrelated in-memory value shows that the new editor takes its width from the file written
    // at release: 1000 plus 200 gives 1200 by 651.
    pluginSettings.pluginWidth = 365; // the next editor reads "Settings.json" itself
    // open() destroys the old editor before making a new one on the same processor.
    open.open();
    EXPECT_EQ (open.editor->getWidth(), 1200);
    EXPECT_EQ (open.editor->getHeight(), 651);
}

TEST (EditorMouse, TheTitleStripAtTwoWidths)
{
    struct Case
    {
        int width, firstX, lastX, lastY;
    };

    for (const auto& c : { Case { 1400, 551, 849, 38 }, Case { 900, 354, 546, 24 } })
    {
        SCOPED_TRACE (c.width);
        // Scans one row past the strip's bottom and two columns past each side, so an off-by-one
        // at any edge fails. At width 900 the strip is x 354 to 546, y 0 to 24.
        for (int y = 0; y <= c.lastY + 1; ++y)
            for (int x = c.firstX - 2; x <= c.lastX + 2; ++x)
                ASSERT_EQ (editor_size::isInTitleStrip (x, y, c.width), x >= c.firstX && x <= c.lastX && y <= c.lastY)
                    << x << ", " << y;
    }
}

TEST (EditorMouse, TheTitleStripLinksToTheMakersPage)
{
    OpenEditor open (900);
    auto& e = *open.editor;
    auto& world = *open.world;

    // Row 12 lies inside the strip at width 900, row 25 just below it.
    e.mouseMove (event (e, { 450, 12 }));
    EXPECT_EQ (e.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    e.mouseMove (event (e, { 450, 25 }));
    EXPECT_EQ (e.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    {
        const CurrentButtons pressed (right);
        e.mouseDown (event (e, { 450, 12 }, right));
    }
    EXPECT_TRUE (world.openedPages.isEmpty()) << "a right press opens nothing";

    {
        const CurrentButtons pressed (left);
        // x 600 is past the strip's right edge of 546, and the next press names the plot child
        // even though its coordinates fall in the strip.
        e.mouseDown (event (e, { 600, 12 }, left));          // beside the strip
        e.mouseDown (event (e.frequencyPlot, { 450, 12 }, left)); // a child's press
        EXPECT_TRUE (world.openedPages.isEmpty());

        e.mouseDown (event (e, { 450, 12 }, left));
    }
    EXPECT_EQ (world.openedPages, juce::StringArray ("https://www.tarnwick.com"));
}

TEST (EditorMouse, RightPressesOnTheRecordTogglesOpenTheirMenus)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto& world = *open.world;
    auto& engine = open.processor.spectrumMatcher;
    // The worker is stopped before two source blocks are marked under the engine's mutex, so the
    // source side has something to save and the target side has not.
    stopWorker (engine);
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        engine.sourceBlockCount = 2;
    }

    // A left press opens nothing; a right press opens the menu and clicks nothing.
    e.mouseDown (event (e.targetButton, { 10, 10 }, left));
    EXPECT_TRUE (world.menus.empty());

    struct Side
    {
        juce::Button& button;
        bool saveEnabled;
    };

    for (const auto& side : { Side { e.targetButton, false }, Side { e.sourceButton, true } })
    {
        world.menus.clear();
        // A right press shows exactly one menu and neither toggles the button nor starts recording
        // on either side.
        e.mouseDown (event (side.button, { 10, 10 }, right));
        ASSERT_EQ (world.menus.size(), 1u);
        EXPECT_FALSE (side.button.getToggleState());
        EXPECT_FALSE (engine.recordTarget.load() || engine.recordSource.load());

        std::vector<std::tuple<int, juce::String, bool>> items;
        for (juce::PopupMenu::MenuItemIterator it (world.menus[0]); it.next();)
            items.emplace_back (it.getItem().itemID, it.getItem().text, it.getItem().isEnabled);

        const std::vector<std::tuple<int, juce::String, bool>> expected {
            { 1, "Load Spectrum", true },
            { 2, "Save Spectrum", side.saveEnabled }, // nothing to save on a side never recorded
        };
        EXPECT_EQ (items, expected);
        // pick clears the stored callback and calls it with 0.
        world.pick (0); // dismissed: nothing happens
        EXPECT_TRUE (world.dialogs.empty());
    }
}

TEST (EditorMouse, AMenuThatOutlivesItsEditorTouchesNothing)
{
    OpenEditor open;
    auto& e = *open.editor;
    e.mouseDown (event (e.sourceButton, { 10, 10 }, right));
    // The callback is copied out before the reset, because the TestWorld that holds it is owned by
    // the editor and is destroyed with it.
    auto callback = open.world->openMenu;
    ASSERT_TRUE (callback);

    open.editor.reset();
    // Item 0 dismisses and item 1 is Load Spectrum; with the editor gone, neither may reach it.
    callback (0);
    callback (1); // under AddressSanitizer, any touch of the deleted editor fails here
    SUCCEED();
}
