#include "editor/EditorTesting.h"

#include "support/MessagePump.h"
#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

#include <thread>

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

    realtime::Counts counts;
    std::thread audio ([&]
    {
        for (const float value : { 0.61f, 0.1f, 0.3f, 1.0f, 0.0f })
        {
            for (int index = 0; index < numParameters; ++index)
            {
                juce::AudioProcessorParameter& parameter = processor.getParameterByIndex (index);
                parameter.setValue (value); // as JUCE's VST3 client does before it notifies

                const realtime::ScopedProbe probe;
                processor.parameterValueChanged (index, value);
                counts.allocations += probe.counts().allocations;
                counts.frees += probe.counts().frees;
                counts.locks += probe.counts().locks;
            }
        }
    });
    audio.join();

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
