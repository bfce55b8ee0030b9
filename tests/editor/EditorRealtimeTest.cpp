#include "editor/EditorTesting.h"

#include "support/AudioThreadAutomation.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// Host automation during playback reaches the processor's listener on the audio
// thread while the real editor is open: the listener must neither allocate nor
// lock there, and the labels still catch up on the editor's next timer tick.
TEST (EditorRealtime, TheListenerOnTheAudioThreadStaysCleanWithTheEditorOpen)
{
    if (! realtime::available())
        GTEST_SKIP() << "sanitizer builds own malloc and the pthread calls";

    OpenEditor open;
    auto& processor = open.processor;
    pumpMessages (5);
    processor.editorRefreshLink.takePendingRefresh();

    const auto counts = automateEveryParameterOnAnotherThread (processor);

    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
    EXPECT_EQ (counts.locks, 0);

    // The next timer tick takes the refresh and shows the values the host set last.
    auto& editor = *open.editor;
    for (auto& label : editor.valueLabels)
        label.setText ("stale", juce::dontSendNotification);

    editor.timerCallback();
    EXPECT_FALSE (processor.editorRefreshLink.takePendingRefresh()) << "the timer took the refresh";

    for (auto& label : editor.valueLabels)
        EXPECT_NE (label.getText(), "stale");
}
