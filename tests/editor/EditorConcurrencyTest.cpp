#include "editor/EditorTesting.h"

#include "support/MessagePump.h"
#include "widgets/WidgetTesting.h"

#include <gtest/gtest.h>

#include <thread>

// The host plays and automates every parameter on its audio thread, the worker
// rebuilds, and the message thread opens and closes the editor again and again.
// Under ThreadSanitizer this shows that the editor shares nothing unguarded.
namespace
{
// The host's audio thread: blocks of noise, each after an automated change of a
// random parameter when asked for.
class PlayingHost
{
public:
    PlayingHost (MurkwellAudioProcessor& processor, bool automate)
        : thread ([this, &processor, automate]
          {
              juce::AudioBuffer<float> buffer (2, 256);
              juce::MidiBuffer midi;
              juce::Random random (11);

              while (running)
              {
                  if (automate)
                      processor.getParameterByIndex (random.nextInt (numParameters)).setValueNotifyingHost (random.nextFloat());

                  for (int ch = 0; ch < 2; ++ch)
                      for (int i = 0; i < 256; ++i)
                          buffer.setSample (ch, i, random.nextFloat() - 0.5f);

                  processor.processBlock (buffer, midi);
                  ++blocks;
                  std::this_thread::sleep_for (std::chrono::milliseconds (1));
              }
          })
    {
    }

    ~PlayingHost() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks { 0 };

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

void prepare (MurkwellAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
}
} // namespace

TEST (EditorConcurrency, OpenAndCloseWhileTheHostPlaysAndAutomates)
{
    ScopedHome home;
    MurkwellAudioProcessor processor;
    prepare (processor);
    PlayingHost host (processor, true);

    const int changesAtStart = processor.spectrumMatcher.changeCounter;

    for (int round = 0; round < 12; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& e = dynamic_cast<MurkwellAudioProcessorEditor&> (*editor);

        // What the timer and the queued refreshes do while the editor is open, with a paint.
        pumpMessages (30);
        e.timerCallback();
        juce::Image image (juce::Image::RGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g (image);
        e.paintEntireComponent (g, true);
        e.frequencyPlot.showImpulseResponse = (round % 2 == 1);
        e.frequencyPlot.paintEntireComponent (g, true);

        editor.reset();
        pumpMessages (5);
    }

    host.stop();
    pumpMessages (20);

    EXPECT_GT (host.blocks.load(), 50);
    EXPECT_GT (processor.spectrumMatcher.changeCounter - changesAtStart, 10) << "the worker rebuilt meanwhile";
}

// The user records, clears, swaps and saves while the host plays: the toggles'
// flags and capture restarts meet the audio thread, the clears and swaps the worker.
TEST (EditorConcurrency, RecordClearSwapAndSaveWhileTheHostPlays)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto& world = *open.world;
    prepare (open.processor);
    PlayingHost host (open.processor, false);

    for (int round = 0; round < 20; ++round)
    {
        auto& side = round % 2 == 0 ? e.targetButton : e.sourceButton;
        side.setToggleState (! side.getToggleState(), juce::sendNotificationSync); // as a click runs it
        pumpMessages (15);
        (round % 3 == 0 ? e.clearSourceButton : e.swapButton).onClick();

        e.mouseDown (widget_testing::mouseEvent (side, 10, 10, juce::ModifierKeys::rightButtonModifier));
        world.pick (2); // "Save Spectrum": the values copied under the engine's mutex
        world.choose (open.home.path().getChildFile ("round.spectrum"));
        pumpMessages (15);
    }

    host.stop();
    EXPECT_GT (host.blocks.load(), 50);
}
