/*
 * Tests the processor as a host meets it: its name, programme, buses and accepted layouts, how the
 * host rate reaches the engine and the samplerate parameter, and how parameter changes reach the
 * engine and an attached editor. Helpers build a bus layout from channel counts, count editor
 * refresh requests, run processBlock under a probe that tallies allocations, frees and locks, and
 * poll a condition for up to about five seconds. Some tests let the engine's worker run and wait
 * for its results. Others stop it and drive design passes through the test support functions, so
 * the exact number of designs can be counted.
 */
#include "processor/PluginProcessor.h"
#include "support/RecordedSpectra.h"
#include "support/RealtimeProbe.h"
#include "support/StoppedWorker.h"
#include "support/UndesignableSpectra.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
float samplerateParameter (MurkwellAudioProcessor& p)
{
    return p.getParameterByIndex (ParameterIndex::samplerate).getValue();
}

juce::AudioProcessor::BusesLayout layout (int inputs, int outputs)
{
    juce::AudioProcessor::BusesLayout buses;
    // A negative channel count adds no bus at all, which lets a case describe a layout with no
    // input or no output.
    if (inputs >= 0) buses.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
    if (outputs >= 0) buses.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
    return buses;
}

struct CountingEditor : EditorRefreshLink::Target
{
    void refreshLabelsAsync() override { ++requests; }
    // Atomic because rebuilds on the worker request refreshes while the test thread reads the
    // count.
    std::atomic<int> requests { 0 };
};

// One processBlock under the real-time probe, its counts added to the given ones.
void processProbed (MurkwellAudioProcessor& p, juce::AudioBuffer<float>& buffer, realtime::Counts& counts)
{
    juce::MidiBuffer midi;
    // The probe's lifetime covers processBlock alone, so the MidiBuffer built above is not
    // counted.
    const realtime::ScopedProbe probe;
    p.processBlock (buffer, midi);
    counts.allocations += probe.counts().allocations;
    counts.frees += probe.counts().frees;
    counts.locks += probe.counts().locks;
}

void waitFor (std::function<bool()> condition)
{
    // At most 2500 polls 2 ms apart, about five seconds. It returns quietly on timeout, so each
    // caller checks the condition again itself.
    for (int i = 0; i < 2500 && ! condition(); ++i)
        juce::Thread::sleep (2);
}
} // namespace

TEST (Processor, IdentityAndProgrammes)
{
    MurkwellAudioProcessor p;
    EXPECT_EQ (p.getName(), "Varnelle");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // With one programme, any other index is ignored and every index is named "Default".
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (7), "Default");
    EXPECT_EQ (p.getLatencySamples(), 0);

    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

TEST (Processor, StartsWithTheDefaultsInTheEngine)
{
    MurkwellAudioProcessor p;
    auto& e = p.spectrumMatcher;
    const std::lock_guard<std::mutex> lock (e.mutex); // holds the worker still

    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (e.parameterValues[(size_t) i], parameterDefaults[(size_t) i]) << parameterIds[(size_t) i];

    EXPECT_EQ (e.highsHz, 24000.0f);
    EXPECT_EQ (e.amount, 1.0f);
    EXPECT_EQ (e.irLength, 4096);
    EXPECT_EQ (e.irSampleRate, 48000);
    EXPECT_TRUE (e.stereoInput);
    EXPECT_EQ (e.targetGain, 1.0f);
    EXPECT_EQ (e.sampleRate, 48000);
    EXPECT_GE (e.changeCounter, 4); // three applications of "Live", plus any rebuild since
}

TEST (Processor, AcceptsMonoAndStereoLayoutsOnly)
{
    MurkwellAudioProcessor p;
    struct Case { int in, out; bool accepted; };

    // Accepted: mono to mono, mono to stereo and stereo to stereo. Refused: stereo down to mono, a
    // missing or empty bus, six channels and three channels.
    for (const auto& c : { Case { 1, 1, true }, Case { 1, 2, true }, Case { 2, 2, true },
                           Case { 2, 1, false }, Case { -1, 2, false }, Case { 0, 2, false },
                           Case { 2, -1, false }, Case { 6, 6, false }, Case { 2, 6, false }, Case { 3, 3, false } })
        EXPECT_EQ (p.checkBusesLayoutSupported (layout (c.in, c.out)), c.accepted) << c.in << " to " << c.out;
}

TEST (Processor, HostRateSetsTheEngineRateAndTheImpulseResponseRate)
{
    struct Case { double hostRate; float samplerate; int engineRate; };

    // A host rate of 44100.5 is stored as 44100. Each samplerate value is the one the host rate
    // selects, and the IR rate follows from it.
    for (const auto& c : { Case { 44100.0, 0.0f, 44100 }, Case { 88200.0, 0.73f, 88200 },
                           Case { 96000.0, 1.0f, 96000 }, Case { 192000.0, 0.0f, 192000 },
                           Case { 44100.5, 0.0f, 44100 } })
    {
        MurkwellAudioProcessor p;
        // Planting a FIFO position shows that a changed host rate restarts the capture.
        p.spectrumMatcher.fifoPos = 77;
        p.prepareToPlay (c.hostRate, 512);

        EXPECT_EQ (p.spectrumMatcher.sampleRate, c.engineRate);
        EXPECT_EQ (p.spectrumMatcher.fifoPos, 0);
        EXPECT_FLOAT_EQ (samplerateParameter (p), c.samplerate) << c.hostRate; // on JUCE's 0.0001 grid
        EXPECT_EQ (p.spectrumMatcher.irSampleRate, (int) mapParameterValue (c.samplerate, ParameterIndex::samplerate));
    }
}

TEST (Processor, UnchangedHostRateLeavesEverythingAlone)
{
    MurkwellAudioProcessor p;
    p.spectrumMatcher.fifoPos = 77;
    p.prepareToPlay (48000.0, 512); // the rate assumed from the start
    EXPECT_EQ (samplerateParameter (p), 0.35f);
    EXPECT_EQ (p.spectrumMatcher.fifoPos, 77);

    p.prepareToPlay (44100.0, 512);
    p.getParameterByIndex (ParameterIndex::samplerate).setValueNotifyingHost (1.0f); // by hand
    p.spectrumMatcher.fifoPos = 77;
    p.prepareToPlay (44100.0, 512);
    // With the rate unchanged, the value set by hand survives a later prepareToPlay.
    EXPECT_EQ (samplerateParameter (p), 1.0f);
    EXPECT_EQ (p.spectrumMatcher.fifoPos, 77);

    // A fractional rate is stored without its fraction, so it never compares equal.
    p.prepareToPlay (44100.5, 512);
    p.spectrumMatcher.fifoPos = 77;
    p.prepareToPlay (44100.5, 512);
    // Here the rate is the same, yet the capture restarts.
    EXPECT_EQ (p.spectrumMatcher.fifoPos, 0);
}

TEST (Processor, ParameterChangesReachTheEngineAndTheOpenEditorOnly)
{
    MurkwellAudioProcessor p;
    p.getParameterByIndex (ParameterIndex::lows).setValueNotifyingHost (1.0f);
    // The top of the lows range maps to 500 Hz, both in the engine and in the display text.
    EXPECT_EQ (p.spectrumMatcher.lowsHz, 500.0f);
    EXPECT_EQ (p.getParameterDisplayText (ParameterIndex::lows), "500Hz");

    CountingEditor editor;
    p.editorRefreshLink.attach (editor);
    const int before = editor.requests;

    for (int i = 0; i < 10; ++i)
        p.getParameterByIndex (ParameterIndex::amount).setValueNotifyingHost ((float) i / 10.0f);

    p.editorRefreshLink.detach();
    const int duringAttachment = editor.requests - before;
    // This change comes after detach, so it must reach the engine without adding a request.
    p.getParameterByIndex (ParameterIndex::amount).setValueNotifyingHost (0.5f);

    // Rebuilds also request refreshes while the editor is attached, so at least ten.
    EXPECT_GE (duringAttachment, 10);
    // Detaching stops the refresh requests at once; not even the final change adds one.
    EXPECT_EQ (editor.requests - before, duringAttachment);
    EXPECT_EQ (p.spectrumMatcher.amount, 0.5f);
}

TEST (Processor, EveryRebuildRefreshesTheOpenEditor)
{
    MurkwellAudioProcessor p;
    CountingEditor editor;
    p.editorRefreshLink.attach (editor);

    // With nothing recorded the worker rebuilds on every pass.
    waitFor ([&] { return editor.requests >= 3; });
    EXPECT_GE (editor.requests, 3);
    p.editorRefreshLink.detach();
}

TEST (Processor, AFailedDesignIsTriedAgainAfterANewHostRateOrARestore)
{
    MurkwellAudioProcessor p;
    auto& e = p.spectrumMatcher;
    // The worker is stopped so that design passes run only when the test calls for them and can be
    // counted exactly.
    stopWorker (e);
    p.prepareToPlay (48000.0, 512);
    testsupport::loadUndesignableSpectra (e);
    // Spectra that cannot be designed are loaded, and one pass makes exactly one failed attempt.
    ASSERT_EQ (testsupport::designsInPasses (e, 1), 1);

    struct Step
    {
        const char* what;
        int designs;
        std::function<void()> take;
    };

    // Preparing again at the same rate and block size makes no new attempt. A new host rate or a
    // restore allows exactly one more over ten passes.
    const Step steps[] = {
        { "the same rate and blocks again", 0, [&] { p.prepareToPlay (48000.0, 512); } },
        { "a new host rate", 1, [&] { p.prepareToPlay (44100.0, 512); } },
        { "a restore", 1, [&]
          {
              juce::MemoryBlock state;
              p.getStateInformation (state);
              p.setStateInformation (state.getData(), (int) state.getSize());
          } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        ASSERT_TRUE (testsupport::lastDesignFailedOnAFiniteCurve (e));
        step.take();
        EXPECT_EQ (testsupport::designsInPasses (e, 10), step.designs);
    }
}

TEST (Processor, ProcessBlockAllocatesNothingAndTakesNoLock)
{
    if (! realtime::available())
        GTEST_SKIP() << "sanitizer builds own malloc and the pthread calls";

    MurkwellAudioProcessor p;
    auto& e = p.spectrumMatcher;
    // Audition and live are both on, and the test waits until the worker has built convolvers, so
    // processBlock takes its full path from the first round.
    p.getParameterByIndex (ParameterIndex::audition).setValueNotifyingHost (1.0f);
    p.getParameterByIndex (ParameterIndex::live).setValueNotifyingHost (1.0f);
    waitFor ([&] { const std::lock_guard<std::mutex> lock (e.mutex); return e.convolvers.newest() != nullptr; });

    juce::AudioBuffer<float> stereo (2, 30000), mono (1, 30000);
    juce::Random random (1);
    for (auto* buffer : { &stereo, &mono })
        for (int ch = 0; ch < buffer->getNumChannels(); ++ch)
            for (int i = 0; i < buffer->getNumSamples(); ++i)
                buffer->setSample (ch, i, random.nextFloat() - 0.5f);

    realtime::Counts counts;

    // Long enough for the worker to replace the convolvers many times meanwhile.
    const int counterAtStart = e.changeCounter;

    // Runs at least 400 rounds and keeps going until the worker has changed things 50 times, so
    // blocks run while convolvers are being swapped.
    for (int round = 0; round < 400 || e.changeCounter < counterAtStart + 50; ++round)
    {
        // The lengths include an empty block, one sample, the sizes around 64 and a block far
        // longer than announced.
        const int lengths[] = { 0, 1, 63, 64, 65, 512, 30000 };
        const auto length = lengths[round % 7];
        auto& buffer = round % 2 == 0 ? stereo : mono;
        // The view borrows the existing channel pointers, so building it inside the loop allocates
        // no sample memory.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), length);
        // Recording is switched on every fifth round, which also exercises the capture path.
        e.recordTarget = (round % 5 == 0);

        processProbed (p, view, counts);
    }

    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
    EXPECT_EQ (counts.locks, 0);
}

// The host changes its buffer size between prepareToPlay calls and cuts some
// blocks: the convolvers are replanned each time, and the audio thread still
// never allocates, frees or locks, whichever plan it runs.
TEST (Processor, ProcessBlockStaysRealtimeWhileTheHostChangesItsBlockSize)
{
    if (! realtime::available())
        GTEST_SKIP() << "sanitizer builds own malloc and the pthread calls";

    MurkwellAudioProcessor p;
    auto& e = p.spectrumMatcher;
    testsupport::loadMatchableSpectra (e);
    p.getParameterByIndex (ParameterIndex::audition).setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (2, 30000);
    juce::Random random (4);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);

    realtime::Counts counts;

    struct HostSize
    {
        int block;
        size_t planned;
    };

    // For each host block size, the size the convolvers should end up planned for. A 1000-sample
    // block leads to a 64-sample plan.
    for (const auto& host : { HostSize { 512, 512 }, HostSize { 64, 64 }, HostSize { 2048, 2048 }, HostSize { 1000, 64 } })
    {
        p.prepareToPlay (48000.0, host.block);
        // The replan happens on the worker, so the test waits for it before probing.
        waitFor ([&] { return testsupport::plannedBlockSize (e) == host.planned; });
        EXPECT_EQ (testsupport::plannedBlockSize (e), host.planned) << host.block;

        // Now and then a cut block, one longer than announced, an empty one: the
        // plan falls back to the engine's own block size while this runs.
        for (int round = 0; round < 300; ++round)
        {
            const int odd[] = { 0, 1, host.block + 7, 30000 };
            // Every fifth round takes the next odd length in turn: empty, one sample, seven over
            // the announced size, and 30000.
            const auto length = round % 5 == 4 ? odd[(round / 5) % 4] : host.block;
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, length);

            processProbed (p, view, counts);
        }
    }

    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
    EXPECT_EQ (counts.locks, 0);
}

// Mono in, stereo out: the second output channel arrives holding whatever the
// host or JUCE's wrapper left in it. It leaves silent, dry and auditioning, and
// the capture sums only the real input.
TEST (Processor, MonoInStereoOutSilencesTheSecondOutput)
{
    MurkwellAudioProcessor p;
    auto& e = p.spectrumMatcher;
    ASSERT_TRUE (p.setBusesLayout (layout (1, 2)));
    p.prepareToPlay (48000.0, 512);
    p.getParameterByIndex (ParameterIndex::audition).setValueNotifyingHost (1.0f);
    waitFor ([&] { const std::lock_guard<std::mutex> lock (e.mutex); return e.convolvers.newest() != nullptr; });

    juce::Random random (2);
    juce::MidiBuffer midi;

    for (const auto* mode : { "auditioning", "recording", "dry" })
    {
        const bool recording = juce::String (mode) == "recording";
        e.recordTarget = recording;
        e.restartCapture();
        p.getParameterByIndex (ParameterIndex::audition).setValueNotifyingHost (juce::String (mode) == "dry" ? 0.0f : 1.0f);

        juce::AudioBuffer<float> buffer (2, 512);
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, random.nextFloat() - 0.5f);
            // NaN and 1e30 in the unused output channel would show at once if any of it leaked
            // through or were left in place.
            buffer.setSample (1, i, i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 1.0e30f);
        }
        const auto input = buffer;

        realtime::Counts counts;
        {
            const realtime::ScopedProbe probe;
            p.processBlock (buffer, midi);
            counts = probe.counts();
        }

        // The counts are checked only where the probe works. The audio checks below run in every
        // build.
        if (realtime::available())
        {
            EXPECT_EQ (counts.allocations + counts.frees + counts.locks, 0) << mode;
        }

        for (int i = 0; i < 512; ++i)
        {
            ASSERT_EQ (buffer.getSample (1, i), 0.0f) << mode << ", sample " << i;
            // With nothing recorded the curve is a unit impulse, so even while auditioning the
            // first channel must come out unchanged.
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << mode << ", sample " << i; // nothing recorded: a unit impulse
            if (recording)
            {
                // While recording, the capture FIFO must hold exactly the real input's samples,
                // with no trace of the second channel.
                ASSERT_EQ (e.inputFifo[(size_t) i], input.getSample (0, i)) << "captured sample " << i;
            }
        }
    }
}
