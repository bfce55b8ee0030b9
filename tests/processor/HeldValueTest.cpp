// The engine gets the value that a parameter holds, saves and shows, whichever
// way the value arrived, and a value sent again changes nothing.
#include "processor/PluginProcessor.h"
#include "support/AudioThreadAutomation.h"
#include "support/RandomSignal.h"
#include "support/RealtimeProbe.h"
#include "support/RecordedSpectra.h"
#include "support/StoppedWorker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
// A processor whose worker passes the test runs itself.
struct QuietProcessor
{
    QuietProcessor() { stopWorker (engine); }

    juce::AudioProcessorParameter& parameter (int index) { return p.getParameterByIndex (index); }

    void restore (const juce::MemoryBlock& state)
    {
        p.setStateInformation (state.getData(), (int) state.getSize());
        engine.runWorkerPass();
    }

    MurkwellAudioProcessor p;
    SpectrumMatcher& engine = p.spectrumMatcher;
};

// A stored state with both spectra, "Audition" on and the given values.
juce::MemoryBlock stateWith (std::initializer_list<std::pair<int, double>> values)
{
    QuietProcessor source;
    testsupport::loadMatchableSpectra (source.engine);
    source.parameter (ParameterIndex::audition).setValueNotifyingHost (1.0f);

    juce::MemoryBlock block;
    source.p.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    for (const auto& [index, value] : values)
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == parameterIds[(size_t) index])
                child->setAttribute ("value", value);

    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// Every value the engine derives from the parameters, as bits.
std::vector<uint32_t> engineValues (const SpectrumMatcher& e)
{
    const float floats[] = { e.smoothAmount, e.lowsHz, e.highsHz, e.amount, e.targetGain, e.sourceGain };
    const int ints[] = { e.irLength, e.irSampleRate, e.normalizeOutput, e.stereoInput, e.auditionEnabled, e.liveEnabled };
    std::vector<uint32_t> bits;

    for (auto value : floats)
        bits.push_back (designtest::bitsOf (value));
    for (auto value : ints)
        bits.push_back ((uint32_t) value);
    for (const auto& value : e.parameterValues)
        bits.push_back (designtest::bitsOf (value));

    return bits;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Stands in for the editor: counts the refreshes posted to it.
struct CountingEditor : EditorRefreshLink::Target
{
    void refreshLabelsAsync() override { ++posts; }
    std::atomic<int> posts { 0 };
};

constexpr int designParameters[] = {
    ParameterIndex::smooth, ParameterIndex::lows, ParameterIndex::highs, ParameterIndex::amount,
    ParameterIndex::irLength, ParameterIndex::samplerate, ParameterIndex::outputLevel,
    ParameterIndex::gainTarget, ParameterIndex::gainSource,
};
} // namespace

TEST (HeldValue, AHostEditDesignsWhatARestoreOfTheSameValueDesigns)
{
    const auto base = stateWith ({});

    for (const int index : designParameters)
    {
        // Off the 0.0001 grid, where the value JUCE passes on and the value it holds differ.
        for (const float value : { 0.1f, 0.3f, 0.12345f, 0.77777f })
        {
            QuietProcessor edited;
            edited.restore (base);
            edited.parameter (index).setValueNotifyingHost (value); // as JUCE's VST3 client applies a host edit
            edited.engine.runWorkerPass();

            QuietProcessor restored;
            restored.restore (stateWith ({ { index, (double) value } }));

            const auto* name = parameterIds[(size_t) index];
            ASSERT_EQ (edited.parameter (index).getValue(), restored.parameter (index).getValue()) << name << " " << value;
            EXPECT_EQ (engineValues (edited.engine), engineValues (restored.engine)) << name << " " << value;
            EXPECT_EQ (std::memcmp (edited.engine.correctionCurve.data(), restored.engine.correctionCurve.data(),
                                    sizeof (SpectrumMatcher::Spectrum)), 0) << name << " " << value;
            EXPECT_TRUE (sameBits (edited.engine.impulseResponse, restored.engine.impulseResponse)) << name << " " << value;
            EXPECT_FALSE (edited.engine.impulseResponse.empty()) << name << " " << value;
        }
    }
}

TEST (HeldValue, AValueSentAgainChangesNothingInTheEngine)
{
    for (const int index : designParameters)
    {
        QuietProcessor p;
        p.restore (stateWith ({ { index, 0.1 } }));
        const auto values = engineValues (p.engine);
        const auto counter = p.engine.changeCounter.load();
        const auto* pair = p.engine.convolvers.newest();

        for (int resend = 0; resend < 3; ++resend)
        {
            p.parameter (index).setValueNotifyingHost (0.1f); // off the grid: JUCE tells the listeners every time
            EXPECT_FALSE (p.engine.rebuildNeeded) << parameterIds[(size_t) index];
            p.engine.runWorkerPass();
        }

        EXPECT_EQ (engineValues (p.engine), values) << parameterIds[(size_t) index];
        EXPECT_EQ (p.engine.changeCounter, counter) << parameterIds[(size_t) index];
        EXPECT_EQ (p.engine.convolvers.newest(), pair) << parameterIds[(size_t) index];
    }

    // The restore and applyAllParameters still apply every value: "Live" restarts the live view.
    QuietProcessor p;
    p.engine.liveHistory.resize (3);
    p.parameter (ParameterIndex::live).setValueNotifyingHost (0.0f);
    EXPECT_EQ (p.engine.liveHistory.size(), 3u);
    p.engine.applyAllParameters();
    EXPECT_TRUE (p.engine.liveHistory.empty());
}

TEST (HeldValue, AValueResentEveryBlockLeavesTheAuditionUntouched)
{
    // Two seconds of noise through two instances restored alike; the host resends
    // "Smooth" = 0.1 to one of them before every block, as JUCE's client passes it on.
    const auto state = stateWith ({ { ParameterIndex::smooth, 0.1 } });
    QuietProcessor resent, quiet;
    resent.restore (state);
    quiet.restore (state);

    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    juce::MidiBuffer midi;
    int blocksDiffering = 0;

    for (int block = 0; block < 188; ++block)
    {
        auto& smooth = resent.parameter (ParameterIndex::smooth);
        if (smooth.getValue() != 0.1f)
            smooth.setValueNotifyingHost (0.1f);

        if (block % 2 == 0) // the worker's pace: a pass every 10 ms
        {
            resent.engine.runWorkerPass();
            quiet.engine.runWorkerPass();
        }

        const auto noise = testsupport::randomSignal (1024, (unsigned) block);
        for (auto* buffer : { &a, &b })
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (noise.data() + 512 * ch, 512, buffer->getWritePointer (ch));

        resent.p.processBlock (a, midi);
        quiet.p.processBlock (b, midi);

        for (int ch = 0; ch < 2; ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), 512 * sizeof (float)) != 0)
                ++blocksDiffering;
    }

    EXPECT_EQ (blocksDiffering, 0);
    EXPECT_GT (resent.engine.impulseResponse.size(), 0u);
}

TEST (HeldValue, ListenerOffTheMessageThreadNeitherAllocatesNorLocks)
{
    if (! realtime::available())
        GTEST_SKIP() << "sanitizer builds own malloc and the pthread calls";

    QuietProcessor p;
    CountingEditor editor;
    p.p.editorRefreshLink.attach (editor);
    p.engine.liveHistory.resize (2);
    const auto counter = p.engine.changeCounter.load();

    // The host's audio thread applying automation: JUCE sets the value, then calls the listener.
    const auto counts = automateEveryParameterOnAnotherThread (p.p);

    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
    EXPECT_EQ (counts.locks, 0);

    // Nothing was posted; the editor's timer finds the refresh waiting.
    EXPECT_EQ (editor.posts, 0);
    EXPECT_TRUE (p.p.editorRefreshLink.takePendingRefresh());
    p.p.editorRefreshLink.detach();

    // "Live" took effect at once; its history is emptied by the worker's next pass.
    EXPECT_EQ (p.engine.parameterValues[ParameterIndex::live], 0.0f);
    EXPECT_EQ (p.engine.liveHistory.size(), 2u);
    p.engine.runWorkerPass();
    EXPECT_TRUE (p.engine.liveHistory.empty());
    EXPECT_GT (p.engine.changeCounter, counter);
    EXPECT_EQ (p.engine.fifoPos, 0);
}

TEST (HeldValue, OnTheMessageThreadTheRefreshIsPostedAndLiveClearsAtOnce)
{
    QuietProcessor p;
    CountingEditor editor;
    p.p.editorRefreshLink.attach (editor);
    p.engine.liveHistory.resize (2);
    const auto counter = p.engine.changeCounter.load();

    p.parameter (ParameterIndex::live).setValueNotifyingHost (1.0f);

    EXPECT_TRUE (p.engine.liveHistory.empty());
    EXPECT_EQ (p.engine.changeCounter, counter + 1);
    EXPECT_EQ (editor.posts, 1);
    EXPECT_FALSE (p.p.editorRefreshLink.takePendingRefresh());
    p.p.editorRefreshLink.detach();
}

TEST (HeldValue, EveryPathDeliversTheValueTheParameterHolds)
{
    struct Path
    {
        const char* name;
        int index;
        std::function<void (QuietProcessor&)> change;
    };

    const Path paths[] = {
        { "host edit on the message thread", ParameterIndex::smooth,
          [] (QuietProcessor& p) { p.parameter (ParameterIndex::smooth).setValueNotifyingHost (0.1f); } },
        { "host edit on the audio thread", ParameterIndex::highs,
          [] (QuietProcessor& p) { std::thread ([&] { p.parameter (ParameterIndex::highs).setValueNotifyingHost (0.12345f); }).join(); } },
        { "the host rate's Samplerate", ParameterIndex::samplerate,
          [] (QuietProcessor& p) { p.p.prepareToPlay (88200.0, 512); } },
        { "restore", ParameterIndex::gainTarget,
          [] (QuietProcessor& p) { p.restore (stateWith ({ { ParameterIndex::gainTarget, 0.3 } })); } },
    };

    for (const auto& path : paths)
    {
        QuietProcessor p;
        path.change (p);
        const auto held = p.parameter (path.index).getValue();
        EXPECT_EQ (designtest::bitsOf (p.engine.parameterValues[(size_t) path.index]), designtest::bitsOf (held)) << path.name;
        EXPECT_NE (held, 0.0f) << path.name;
    }
}
