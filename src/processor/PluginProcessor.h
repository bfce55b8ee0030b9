#pragma once

#include "engine/SpectrumMatcher.h"
#include "processor/EditorRefreshLink.h"
#include "processor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The processor the host drives: declares the buses, owns the parameters and the
// matching engine, forwards every parameter change and audio block to the engine.
class MurkwellAudioProcessor : public juce::AudioProcessor,
                               public juce::AudioProcessorParameter::Listener
{
public:
    MurkwellAudioProcessor();
    ~MurkwellAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::String getParameterDisplayText (int index) const;
    juce::RangedAudioParameter& getParameterByIndex (int index) const;

    // The open editor attaches here so that refreshes reach it from any thread.
    // Declared first: it must outlive the engine's worker, which uses it.
    EditorRefreshLink editorRefreshLink;

    juce::AudioProcessorValueTreeState parameters;
    SpectrumMatcher spectrumMatcher;

private:
    // Hands a parameter's held value to the engine, and asks the open editor to
    // refresh its labels: by a posted message on the message thread, by a flag
    // its timer takes anywhere else (the host's audio thread must not allocate,
    // lock or wait). `whenChanged` skips a value the engine already has.
    enum class Push { always, whenChanged };
    void applyParameter (int index, Push when);
    void pushHeldValue (int index, Push when, SpectrumMatcher::LiveStep liveStep);
    bool onMessageThread() const noexcept { return juce::Thread::getCurrentThreadId() == messageThread; }

    // JUCE's message thread, learnt once at construction (which runs on it):
    // asking JUCE on every call would take a lock.
    const juce::Thread::ThreadID messageThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MurkwellAudioProcessor)
};
