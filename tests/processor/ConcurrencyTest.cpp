#include "processor/PluginProcessor.h"

#include "support/MessagePump.h"
#include "support/RecordedSpectra.h"
#include "support/UndesignableSpectra.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
// The host's audio thread: blocks of random length and content until told to stop.
class AudioThread
{
public:
    explicit AudioThread (MurkwellAudioProcessor& p)
        : thread ([this, &p]
          {
              juce::AudioBuffer<float> buffer (2, 1024);
              juce::MidiBuffer midi;
              juce::Random random (2);

              while (running)
              {
                  const auto length = random.nextInt (1024);
                  for (int ch = 0; ch < 2; ++ch)
                      for (int i = 0; i < length; ++i)
                          buffer.setSample (ch, i, random.nextFloat() - 0.5f);

                  juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, length);
                  p.processBlock (view, midi);
              }
          })
    {
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

// Stands in for the editor: refreshes are posted from any thread.
struct PostingEditor : EditorRefreshLink::Target
{
    void refreshLabelsAsync() override
    {
        ++requests;
        juce::MessageManager::callAsync ([alive = std::weak_ptr<int> (token)] { (void) alive.lock(); });
    }

    std::shared_ptr<int> token = std::make_shared<int> (0);
    std::atomic<int> requests { 0 };
};
} // namespace

// The host's audio thread processes while its automation changes every
// parameter from another thread and the message thread records, opens and
// closes the editor. Run under ThreadSanitizer, it shows the sharing is clean.
TEST (Concurrency, AutomationAndEditorWhileProcessing)
{
    MurkwellAudioProcessor p;
    p.prepareToPlay (44100.0, 256);
    p.getParameterByIndex (ParameterIndex::audition).setValueNotifyingHost (1.0f);

    std::atomic<bool> running { true };
    auto audio = std::make_unique<AudioThread> (p);

    std::thread automation ([&]
    {
        juce::Random random (3);

        while (running)
        {
            const auto index = random.nextInt (numParameters);
            p.getParameterByIndex (index).setValueNotifyingHost (random.nextFloat());
            std::this_thread::yield();
        }
    });

    auto& e = p.spectrumMatcher;
    std::vector<float> live (8192);
    const auto end = juce::Time::getMillisecondCounter() + 1500;
    const auto giveUp = end + 20000;
    auto recorded = [&e]
    {
        const std::lock_guard<std::mutex> lock (e.mutex);
        return e.targetBlockCount + e.sourceBlockCount > 0;
    };

    // At least a second and a half, and until some frame has been recorded.
    for (int round = 0; juce::Time::getMillisecondCounter() < end || (! recorded() && juce::Time::getMillisecondCounter() < giveUp); ++round)
    {
        PostingEditor editor;
        p.editorRefreshLink.attach (editor);

        e.restartCapture();
        e.recordTarget = (round % 3 == 0);
        e.recordSource = (round % 3 == 1);
        e.getLiveAverage (live.data());

        if (round % 4 == 0)
            e.swapSpectra();

        if (round % 7 == 0)
            e.setSourceSpectrum (std::vector<float> (4096, 0.5f));

        pumpMessages (5);
        p.editorRefreshLink.detach();
    }

    running = false;
    audio.reset();
    automation.join();

    EXPECT_TRUE (recorded());
}

// The host saves and restores the project while the audio runs, auditioning,
// and a recording goes on.
TEST (Concurrency, StateSaveAndRestoreWhileProcessingAndRecording)
{
    MurkwellAudioProcessor p;
    p.getParameterByIndex (ParameterIndex::audition).setValueNotifyingHost (1.0f);
    p.spectrumMatcher.recordTarget = true;
    AudioThread audio (p);

    auto countNow = [&p]
    {
        const std::lock_guard<std::mutex> lock (p.spectrumMatcher.mutex);
        return p.spectrumMatcher.targetBlockCount;
    };

    const auto countBefore = countNow();

    for (int restore = 0; restore < 25; ++restore)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        p.spectrumMatcher.recordTarget = (restore % 4 != 3);
        p.setStateInformation (state.getData(), (int) state.getSize());
    }

    // Each restore brings back what was just saved and the recording goes on
    // from there: nothing recorded is ever lost.
    p.spectrumMatcher.recordTarget = false;
    EXPECT_GE (countNow(), countBefore);
}

// The host restores a project while its automation moves the parameters on the
// audio thread. Whatever the interleaving, the engine ends on the values the
// host's parameters hold.
TEST (Concurrency, RestoresNeverUndoAutomationArrivingMeanwhile)
{
    for (int run = 0; run < 20; ++run)
    {
        MurkwellAudioProcessor p;
        juce::Random random (run);

        for (int i = 0; i < numParameters; ++i)
            p.getParameterByIndex (i).setValueNotifyingHost (random.nextFloat());

        juce::MemoryBlock state;
        p.getStateInformation (state);

        std::atomic<bool> running { true };
        std::thread automation ([&]
        {
            juce::Random choice (run + 100);

            while (running)
                p.getParameterByIndex (choice.nextInt (numParameters)).setValueNotifyingHost (choice.nextFloat());
        });

        for (int restore = 0; restore < 10; ++restore)
            p.setStateInformation (state.getData(), (int) state.getSize());

        running = false;
        automation.join();

        auto& e = p.spectrumMatcher;
        for (int i = 0; i < numParameters; ++i)
        {
            const auto held = p.getParameterByIndex (i).getValue();
            ASSERT_EQ (e.parameterValues[(size_t) i], held) << "run " << run << ", " << parameterIds[(size_t) i];
        }

        const auto mapped = [&p] (int index) { return mapParameterValue (p.getParameterByIndex (index).getValue(), index); };
        EXPECT_EQ (e.smoothAmount, (float) mapped (ParameterIndex::smooth));
        EXPECT_EQ (e.lowsHz, (float) mapped (ParameterIndex::lows));
        EXPECT_EQ (e.highsHz, (float) mapped (ParameterIndex::highs));
        EXPECT_EQ (e.amount, (float) mapped (ParameterIndex::amount));
        EXPECT_EQ (e.irLength, (int) mapped (ParameterIndex::irLength));
        EXPECT_EQ (e.auditionEnabled, mapped (ParameterIndex::audition) > 0.5);
        EXPECT_EQ (e.liveEnabled, mapped (ParameterIndex::live) > 0.5);
    }
}

// Knob turns while auditioning a designed filter: the worker installs new
// convolvers and frees those the audio thread let go of, while hand-overs run.
TEST (Concurrency, FilterHandOversWhileTheWorkerInstallsAndFrees)
{
    MurkwellAudioProcessor p;
    testsupport::loadMatchableSpectra (p.spectrumMatcher);
    p.getParameterByIndex (ParameterIndex::audition).setValueNotifyingHost (1.0f);
    auto audio = std::make_unique<AudioThread> (p);

    const auto counterAtStart = p.spectrumMatcher.changeCounter.load();
    juce::Random random (4);

    for (int turn = 0; turn < 150 || p.spectrumMatcher.changeCounter < counterAtStart + 40; ++turn)
    {
        const auto index = turn % 3 == 0 ? ParameterIndex::irLength : ParameterIndex::amount;
        p.getParameterByIndex (index).setValueNotifyingHost (random.nextFloat());
        juce::Thread::sleep (3);
    }

    audio.reset();
    EXPECT_GE (p.spectrumMatcher.changeCounter, counterAtStart + 40);
}

// The host changes its buffer size while the audio runs and the worker replans
// the convolvers for it: the sizes pass between the threads without a race.
TEST (Concurrency, HostChangesItsBlockSizeWhileAuditioning)
{
    MurkwellAudioProcessor p;
    auto& e = p.spectrumMatcher;
    testsupport::loadMatchableSpectra (e);
    p.getParameterByIndex (ParameterIndex::audition).setValueNotifyingHost (1.0f);
    std::atomic<int> hostBlock { 512 };
    std::atomic<bool> running { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;
        juce::Random random (5);

        while (running)
        {
            const auto length = hostBlock.load();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, length);
            p.processBlock (view, midi);
        }
    });

    for (int size : { 256, 2048, 441, 128, 4096, 512 })
    {
        hostBlock = size;
        p.prepareToPlay (48000.0, size);
        const auto planned = size == 441 ? 64u : (size_t) size;

        for (int i = 0; i < 5000 && testsupport::plannedBlockSize (e) != planned; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

        EXPECT_EQ (testsupport::plannedBlockSize (e), planned) << size;
    }

    running = false;
    audio.join();
}

// A design that failed on a finite curve waits for a change while the worker
// runs on: automation from another thread and a load on the message thread each
// wake it for one more attempt, and between them it stays still.
TEST (Concurrency, AFailedDesignWakesForChangesFromAnyThread)
{
    MurkwellAudioProcessor p;
    auto& e = p.spectrumMatcher;
    std::atomic<int> designs { 0 };
    {
        const std::lock_guard<std::mutex> lock (e.mutex);
        e.onIrChanged = [&designs] { ++designs; };
    }

    auto waiting = [&e]
    {
        const std::lock_guard<std::mutex> lock (e.mutex);
        return e.failedDesignWaits && ! e.rebuildNeeded;
    };

    // True when the change leads to a design and the engine is waiting again.
    auto redesignsAfter = [&] (const std::function<void()>& change)
    {
        const auto before = designs.load();
        change();

        for (int i = 0; i < 2500 && ! (designs > before && waiting()); ++i)
            juce::Thread::sleep (2);

        return designs > before && waiting();
    };

    ASSERT_TRUE (redesignsAfter ([&] { testsupport::loadUndesignableSpectra (e); }));

    for (int turn = 0; turn < 10; ++turn)
    {
        SCOPED_TRACE (turn);
        EXPECT_TRUE (redesignsAfter ([&]
        {
            const auto value = 0.5f + 0.05f * (float) turn;
            std::thread ([&] { p.getParameterByIndex (ParameterIndex::amount).setValueNotifyingHost (value); }).join();
        }));
        EXPECT_TRUE (redesignsAfter ([&] { testsupport::loadUndesignableSpectra (e); }));
    }

    const auto designsBefore = designs.load();
    juce::Thread::sleep (100);
    EXPECT_EQ (designs, designsBefore) << "no design while nothing changes";
}
