#include "editor/EditorTesting.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

// The host plays and automates every parameter on its audio thread, the worker
// rebuilds, and the message thread opens and closes the editor again and again.
// Under ThreadSanitizer this shows that the editor shares nothing unguarded.
TEST (EditorConcurrency, OpenAndCloseWhileTheHostPlaysAndAutomates)
{
    ScopedHome home;
    MurkwellAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (11);

        while (running)
        {
            processor.getParameterByIndex (random.nextInt (numParameters)).setValueNotifyingHost (random.nextFloat());

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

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

    running = false;
    audio.join();
    pumpMessages (20);

    EXPECT_GT (blocks.load(), 50);
    EXPECT_GT (processor.spectrumMatcher.changeCounter - changesAtStart, 10) << "the worker rebuilt meanwhile";
}
