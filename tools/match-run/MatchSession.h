#pragma once

#include "RecordButtons.h"

// One plug-in instance in this process, driven the way a host drives it: blocks
// of 512 samples at one rate, on the thread that runs JUCE's messages (the
// caller's). Recording starts and stops through the editor's record buttons,
// clicked as a user clicks them.
class MatchSession
{
public:
    explicit MatchSession (double sampleRate);
    ~MatchSession();

    MurkwellAudioProcessor& processor() noexcept { return plugin; }

    // Clicks the side's record toggle, plays the audio through, waits until the
    // engine has counted every frame of it and clicks again. Returns that side's
    // frame count. While recording, the host loop waits for the worker to take
    // each frame, as a host playing in real time gives it the time to.
    int record (SpectrumSide side, const juce::AudioBuffer<float>& audio, RecordButtons& buttons);

    // Waits for the impulse response designed from the recorded spectra. False
    // when none came within seconds.
    bool waitForImpulseResponse();

    // Switches "Audition" on and returns the audio as the plug-in filters it.
    juce::AudioBuffer<float> audition (const juce::AudioBuffer<float>& audio);

    static constexpr int blockSize = 512;

private:
    void play (juce::AudioBuffer<float>& audio, bool waitForEachFrame);

    MurkwellAudioProcessor plugin;
};

// Frames of 8192 samples, one every 2048 once the first is complete, in so many samples.
int framesIn (int numSamples);
