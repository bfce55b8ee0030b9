/*
 * Drives the editor's buttons with left clicks. It checks their effect on the processor's
 * parameters, on the engine's recording flags, sums and counters, and on the plot. The fixture
 * stops the engine's worker, so worker passes run only when play asks for them, one per block.
 * Counts and rebuilds therefore follow only from the test's own steps. The engine's sums and block
 * counts are read under its mutex.
 */
#include "editor/EditorTesting.h"

#include "support/MessagePump.h"
#include "support/RepaintCounter.h"
#include "support/StoppedWorker.h"
#include "support/UndesignableSpectra.h"
#include "widgets/WidgetTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void leftClick (juce::Button& button) { widget_testing::click (button, juce::ModifierKeys::leftButtonModifier); }

float parameter (MurkwellAudioProcessor& p, int index) { return p.getParameterByIndex (index).getValue(); }

// Both helpers use JUCE's normalised 0 to 1 parameter value; setting it this way also notifies the
// host and listeners.
void setParameter (MurkwellAudioProcessor& p, int index, float value)
{
    p.getParameterByIndex (index).setValueNotifyingHost (value);
}

// An editor on a processor whose worker the test drives itself.
struct ActionsTest : ::testing::Test
{
    ActionsTest()
    {
        // Stopped before anything plays, so no worker pass runs except those that play requests.
        stopWorker (engine);
        open.processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        open.processor.prepareToPlay (48000.0, blockSize);
    }

    // Plays noise through the processor, one worker pass after each block.
    void play (int samples)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // Plays whole blocks only: play (8192 + 2048) runs 20 blocks of 512, and a request shorter
        // than one block still runs a full block.
        for (int done = 0; done < samples; done += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (0, i, random.nextFloat() - 0.5f), buffer.setSample (1, i, buffer.getSample (0, i));

            open.processor.processBlock (buffer, midi);
            engine.runWorkerPass();
        }
    }

    static constexpr int blockSize = 512;
    OpenEditor open;
    MurkwellAudioProcessorEditor& e = *open.editor;
    SpectrumMatcher& engine = open.processor.spectrumMatcher;
    // A fixed seed keeps the noise, and so the sums, the same on every run.
    juce::Random random { 3 };
};
} // namespace

TEST_F (ActionsTest, TheSixTransitionsOfTheRecordingTable)
{
    enum State { idle, recordingTarget, recordingSource };
    struct Step
    {
        State from;
        const char* click;
        State to;
    };

    // Run in this order, each from where the one before left it.
    const Step steps[] = {
        { idle, "TARGET", recordingTarget },
        { recordingTarget, "TARGET", idle },
        { idle, "SOURCE", recordingSource },
        { recordingSource, "SOURCE", idle },
        { idle, "TARGET", recordingTarget },
        { recordingTarget, "SOURCE", recordingSource },
        { recordingSource, "TARGET", recordingTarget },
    };

    // The fifth step only leads back to recordingTarget, so that the two direct switches between
    // the sides can follow it.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String ("from state ") + juce::String ((int) step.from) + ", click " + step.click);

        // What every click must undo: audition and live on, the impulse-response
        // view, a capture under way.
        setParameter (open.processor, ParameterIndex::audition, 1.0f);
        setParameter (open.processor, ParameterIndex::live, 1.0f);
        e.viewButton.setToggleState (true, juce::dontSendNotification);
        e.frequencyPlot.showImpulseResponse = true;
        // A capture under way. The click must reset this to 0 and request a restart; starting the
        // request at false lets the test see that the click set it.
        engine.fifoPos = 1000;
        engine.captureRestartRequested = false;
        // Both counters are read before the click, so that the click's own effect can be measured.
        const auto lastDrawn = e.frequencyPlot.lastDrawnCounter;
        const auto counter = engine.changeCounter.load();

        leftClick (juce::String (step.click) == "TARGET" ? e.targetButton : e.sourceButton);

        EXPECT_EQ (engine.recordTarget.load(), step.to == recordingTarget);
        EXPECT_EQ (engine.recordSource.load(), step.to == recordingSource);
        EXPECT_EQ (e.targetButton.getToggleState(), step.to == recordingTarget);
        EXPECT_EQ (e.sourceButton.getToggleState(), step.to == recordingSource);
        // Audition and Live stay usable only while neither side records.
        EXPECT_EQ (e.auditionButton.isEnabled(), step.to == idle);
        EXPECT_EQ (e.liveFftButton.isEnabled(), step.to == idle);
        EXPECT_EQ (parameter (open.processor, ParameterIndex::audition), 0.0f);
        EXPECT_EQ (parameter (open.processor, ParameterIndex::live), 0.0f);
        EXPECT_FALSE (e.auditionButton.getToggleState());
        EXPECT_FALSE (e.liveFftButton.getToggleState());
        EXPECT_EQ (engine.fifoPos.load(), 0);
        EXPECT_TRUE (engine.captureRestartRequested.load()) << "restarted so that a running block cannot undo it";
        EXPECT_GT (engine.changeCounter.load(), counter) << "through the \"Live\" change";
        EXPECT_FALSE (e.frequencyPlot.showImpulseResponse);
        EXPECT_FALSE (e.viewButton.getToggleState());
        // Measured from the value read before the click, so the click must move the plot's counter
        // back by exactly 100.
        EXPECT_EQ (e.frequencyPlot.lastDrawnCounter, lastDrawn - 100);
    }
}

TEST_F (ActionsTest, ClearingARecordingSideLetsItGoOnFromACountOfOne)
{
    leftClick (e.targetButton);
    play (8192 + 2048);
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        ASSERT_EQ (engine.targetBlockCount, 2);
    }

    const auto counter = engine.changeCounter.load();
    // Recording stays on across the clear. The next 2048 samples, four blocks, must then make
    // exactly one target block, so counting starts again from zero rather than from the old two.
    leftClick (e.clearTargetButton);
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        EXPECT_EQ (engine.targetBlockCount, 0);
        for (const auto bin : engine.targetSum)
            ASSERT_EQ (bin, 0.0f);
    }
    EXPECT_EQ (engine.changeCounter.load(), counter + 1);
    EXPECT_TRUE (engine.recordTarget.load()) << "the recording goes on";

    play (2048);
    const std::lock_guard<std::mutex> lock (engine.mutex);
    EXPECT_EQ (engine.targetBlockCount, 1);
}

TEST_F (ActionsTest, ClearingWithNothingRecordedStillRecomputesAndRepaintsOnce)
{
    for (auto* clear : { &e.clearTargetButton, &e.clearSourceButton })
    {
        {
            const std::lock_guard<std::mutex> lock (engine.mutex);
            // -1 marks the curve, so that a recomputation shows as a changed value.
            engine.correctionCurve.fill (-1.0f);
        }
        // Cleared before the click so that the check below sees whether the clear sets it.
        engine.rebuildNeeded = false;
        const auto counter = engine.changeCounter.load();

        leftClick (*clear);

        EXPECT_EQ (engine.changeCounter.load(), counter + 1);
        EXPECT_FALSE (engine.rebuildNeeded.load()) << "a clear keeps the playing filter";
        const std::lock_guard<std::mutex> lock (engine.mutex);
        EXPECT_NE (engine.correctionCurve[0], -1.0f) << "the curve was recomputed";
    }

    // The timer sees the counter move: one repaint.
    auto& repaints = RepaintCounter::on (e.frequencyPlot);
    // One behind the engine's counter, as if the clear had not yet been drawn.
    e.frequencyPlot.lastDrawnCounter = engine.changeCounter - 1;
    e.timerCallback();
    EXPECT_EQ (repaints.repaints, 1);
}

TEST_F (ActionsTest, ClearingRetriesADesignThatFailedOnTheOldSums)
{
    // These spectra make the design fail. The first pass makes one attempt, and the next ten
    // passes make none, so a failed design is not retried on the same sums. Clearing changes the
    // sums and allows exactly one new attempt.
    testsupport::loadUndesignableSpectra (engine);
    ASSERT_EQ (testsupport::designsInPasses (engine, 1), 1);
    ASSERT_TRUE (testsupport::lastDesignFailedOnAFiniteCurve (engine));
    ASSERT_EQ (testsupport::designsInPasses (engine, 10), 0);

    leftClick (e.clearSourceButton);
    EXPECT_EQ (testsupport::designsInPasses (engine, 10), 1);
}

TEST_F (ActionsTest, SwapExchangesTheSpectraAtOnceAndTheGainsWhenTheKnobsReport)
{
    const auto fillSides = [this]
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        engine.targetSum.fill (2.0f);
        engine.sourceSum.fill (5.0f);
        engine.targetBlockCount = 3;
        engine.sourceBlockCount = 7;
    };
    const auto expectSides = [this] (float target, int targetCount, float source, int sourceCount)
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        EXPECT_EQ (engine.targetSum[100], target);
        EXPECT_EQ (engine.targetBlockCount, targetCount);
        EXPECT_EQ (engine.sourceSum[100], source);
        EXPECT_EQ (engine.sourceBlockCount, sourceCount);
    };
    const auto expectGains = [this] (float target, float source)
    {
        EXPECT_NEAR (parameter (open.processor, ParameterIndex::gainTarget), target, 1e-6);
        EXPECT_NEAR (parameter (open.processor, ParameterIndex::gainSource), source, 1e-6);
    };

    fillSides();
    setParameter (open.processor, ParameterIndex::gainTarget, 0.4f);
    setParameter (open.processor, ParameterIndex::gainSource, 0.6f);
    // Cleared so that its being set later shows when the gains arrive.
    engine.rebuildNeeded = false;
    const auto counter = engine.changeCounter.load();

    // The spectra and block counts are exchanged at once, with a single step of the change
    // counter.
    leftClick (e.swapButton);
    expectSides (5.0f, 7, 2.0f, 3);
    EXPECT_EQ (engine.changeCounter.load(), counter + 1);
    expectGains (0.4f, 0.6f); // not yet: the knobs report asynchronously
    EXPECT_FALSE (engine.rebuildNeeded.load());

    // Lets the knobs' queued updates run and pass the exchanged gains to the processor.
    pumpMessages (30);
    expectGains (0.6f, 0.4f);
    EXPECT_TRUE (engine.rebuildNeeded.load()) << "the gains reached the engine";

    // A second swap after the updates restores both.
    leftClick (e.swapButton);
    pumpMessages (30);
    expectSides (2.0f, 3, 5.0f, 7);
    expectGains (0.4f, 0.6f);

    // Two swaps before the first one's updates run: the second reads the old
    // values and moves neither knob, so the spectra come back while the gains
    // end up exchanged.
    leftClick (e.swapButton);
    leftClick (e.swapButton);
    pumpMessages (30);
    expectSides (2.0f, 3, 5.0f, 7);
    expectGains (0.6f, 0.4f);
}

TEST_F (ActionsTest, TheViewToggleSwitchesThePlotAndRepaintsItAtTheNextTick)
{
    auto& repaints = RepaintCounter::on (e.frequencyPlot);

    // The first click turns the impulse-response view on and the second turns it off again.
    for (const auto impulseResponse : { true, false })
    {
        // Level with the engine, so the toggle is the only reason left for a repaint.
        e.frequencyPlot.lastDrawnCounter = engine.changeCounter;
        repaints.repaints = 0;

        leftClick (e.viewButton);

        EXPECT_EQ (e.viewButton.getToggleState(), impulseResponse);
        EXPECT_EQ (e.frequencyPlot.showImpulseResponse, impulseResponse);
        e.timerCallback();
        EXPECT_EQ (repaints.repaints, 1);
    }
}
