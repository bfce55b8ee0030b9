/*
 * Drives the plug-in offline, block by block. The constructor prepares it. record clicks a record
 * button, plays the audio, waits until the engine has counted the frames that audio should yield,
 * then clicks again. waitForImpulseResponse and audition follow. The engine's counters and flags
 * are read under its mutex.
 */
#include "MatchSession.h"

#include "engine/EngineConstants.h"

namespace
{
// Each wait gives up after 20 seconds.
constexpr int patienceMs = 20000;

// Polls a condition on the engine, under its mutex, until it holds or time runs out.
template <typename Condition>
bool waitFor (SpectrumMatcher& engine, Condition condition)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) patienceMs;

    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock (engine.mutex);
            if (condition())
                return true;
        }

        // On timeout the result is false; record ignores it and reports whatever count was
        // reached.
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (2);
    }
}
} // namespace

int framesIn (int numSamples)
{
    // For example, frameSize + 3·hopSize samples give 4 frames, and anything shorter than one
    // frame gives 0.
    return numSamples < engine::frameSize ? 0 : 1 + (numSamples - engine::frameSize) / engine::hopSize;
}

MatchSession::MatchSession (double sampleRate)
{
    plugin.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
}

MatchSession::~MatchSession()
{
    plugin.releaseResources();
}

int MatchSession::record (SpectrumSide side, const juce::AudioBuffer<float>& audio, RecordButtons& buttons)
{
    auto& engine = plugin.spectrumMatcher;
    auto& count = side == SpectrumSide::target ? engine.targetBlockCount : engine.sourceBlockCount;
    const auto expected = framesIn (audio.getNumSamples());

    // The first click starts recording this side and the second click stops it.
    buttons.click (side);
    // play writes the processed output back, so it works on a copy and the caller's audio is left
    // unchanged.
    auto copy = audio;
    play (copy, true);
    waitFor (engine, [&] { return count >= expected; });
    buttons.click (side);

    const std::lock_guard<std::mutex> lock (engine.mutex);
    return count;
}

bool MatchSession::waitForImpulseResponse()
{
    auto& engine = plugin.spectrumMatcher;
    return waitFor (engine, [&] { return ! engine.rebuildNeeded && ! engine.impulseResponse.empty(); });
}

juce::AudioBuffer<float> MatchSession::audition (const juce::AudioBuffer<float>& audio)
{
    // The audition parameter stays on after this call returns.
    plugin.getParameterByIndex (ParameterIndex::audition).setValueNotifyingHost (1.0f);
    auto output = audio;
    play (output, false);
    return output;
}

void MatchSession::play (juce::AudioBuffer<float>& audio, bool waitForEachFrame)
{
    auto& engine = plugin.spectrumMatcher;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, blockSize);

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, audio.getNumSamples() - start);
        // The final block may be shorter than blockSize. Resizing it this way reuses the existing
        // memory.
        block.setSize (2, length, false, false, true);

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, audio, std::min (ch, audio.getNumChannels() - 1), start, length);

        plugin.processBlock (block, midi);

        for (int ch = 0; ch < audio.getNumChannels() && ch < 2; ++ch)
            audio.copyFrom (ch, start, block, ch, 0, length);

        // While either recording is on, playback holds until a ready analysis frame has been
        // taken, so the next block is only fed after that.
        while (waitForEachFrame && (engine.recordTarget || engine.recordSource) && engine.analysisFrame.isFrameReady())
            juce::Thread::sleep (1);
    }
}
