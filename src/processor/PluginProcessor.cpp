#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "processor/PluginSettings.h"

#include <cstring>

namespace
{
constexpr auto stateType = "Varnelle";
constexpr auto programName = "Default";

// Hosts at these rates get an impulse-response rate equal to their own; any
// other host gets 44100 Hz.
float samplerateParameterFor (double hostRate)
{
    if (hostRate == 48000.0) return 0.48f;
    if (hostRate == 88200.0) return 0.73f;
    if (hostRate == 96000.0) return 1.0f;
    return 0.0f;
}
} // namespace

MurkwellAudioProcessor::MurkwellAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateType, createParameterLayout (this)),
      messageThread (juce::MessageManager::getInstance()->getCurrentMessageThread())
{
    for (int i = 0; i < numParameters; ++i)
        pushHeldValue (i, Push::always, SpectrumMatcher::LiveStep::now);

    {
        // The worker already runs and calls onIrChanged only under the mutex.
        const std::lock_guard<std::mutex> lock (spectrumMatcher.mutex);
        spectrumMatcher.onIrChanged = [this] { editorRefreshLink.requestRefresh(); };
    }

    loadSettings (pluginSettings);

    spectrumMatcher.sampleRate.store (engine::defaultSampleRate);
    spectrumMatcher.applyAllParameters();
    spectrumMatcher.restartCapture();
}

MurkwellAudioProcessor::~MurkwellAudioProcessor() = default;

const juce::String MurkwellAudioProcessor::getName() const { return "Varnelle"; }

void MurkwellAudioProcessor::prepareToPlay (double hostRate, int maximumBlockSize)
{
    spectrumMatcher.prepareForBlocks (maximumBlockSize);

    if (hostRate == (double) spectrumMatcher.sampleRate.load())
        return;

    spectrumMatcher.sampleRate.store ((int) hostRate);
    spectrumMatcher.applyAllParameters();
    spectrumMatcher.restartCapture();
    getParameterByIndex (ParameterIndex::samplerate).setValueNotifyingHost (samplerateParameterFor (hostRate));
}

void MurkwellAudioProcessor::releaseResources() {}

void MurkwellAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    // An output channel without an input (mono in, stereo out) arrives holding
    // whatever the host or JUCE left in it; silence it before anything reads it.
    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    spectrumMatcher.process (buffer);
}

double MurkwellAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool MurkwellAudioProcessor::acceptsMidi() const { return false; }
bool MurkwellAudioProcessor::producesMidi() const { return false; }
bool MurkwellAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* MurkwellAudioProcessor::createEditor()
{
    return new MurkwellAudioProcessorEditor (*this);
}

bool MurkwellAudioProcessor::hasEditor() const { return true; }

int MurkwellAudioProcessor::getNumPrograms() { return 1; }
int MurkwellAudioProcessor::getCurrentProgram() { return 0; }
void MurkwellAudioProcessor::setCurrentProgram (int) {}
const juce::String MurkwellAudioProcessor::getProgramName (int) { return programName; }
void MurkwellAudioProcessor::changeProgramName (int, const juce::String&) {}

bool MurkwellAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto inputs = layouts.getMainInputChannels();
    const auto outputs = layouts.getMainOutputChannels();
    return (inputs == 1 && (outputs == 1 || outputs == 2)) || (inputs == 2 && outputs == 2);
}

void MurkwellAudioProcessor::parameterValueChanged (int parameterIndex, float)
{
    // JUCE passes the value as it arrived, but the parameter holds, saves and
    // shows it snapped to its 0.0001 grid: the engine takes the held value. Hosts
    // resend automated values every block; an off-grid one never equals its
    // snapped self, so JUCE calls here each time with nothing changed.
    applyParameter (parameterIndex, Push::whenChanged);
}

void MurkwellAudioProcessor::parameterGestureChanged (int, bool) {}

juce::RangedAudioParameter& MurkwellAudioProcessor::getParameterByIndex (int index) const
{
    auto* parameter = parameters.getParameter (parameterIds[(size_t) index]);
    jassert (parameter != nullptr);
    return *parameter;
}

juce::String MurkwellAudioProcessor::getParameterDisplayText (int index) const
{
    return parameterValueToText (getParameterByIndex (index).getValue(), index);
}

void MurkwellAudioProcessor::applyParameter (int index, Push when)
{
    if (onMessageThread())
    {
        pushHeldValue (index, when, SpectrumMatcher::LiveStep::now);
        editorRefreshLink.requestRefresh();
    }
    else
    {
        pushHeldValue (index, when, SpectrumMatcher::LiveStep::onWorker);
        editorRefreshLink.markRefreshPending();
    }
}

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

void MurkwellAudioProcessor::pushHeldValue (int index, Push when, SpectrumMatcher::LiveStep liveStep)
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    auto& parameter = getParameterByIndex (index);
    auto value = parameter.getValue();

    if (when == Push::whenChanged && sameBits (value, spectrumMatcher.parameterValues[(size_t) index].load()))
        return;

    // Another thread may change the parameter while its value goes in (a restore
    // on the message thread, automation on the audio thread), and the later push
    // may be the staler one: push until the value held after the push is the
    // one pushed. Each repeat means the value changed meanwhile.
    for (;;)
    {
        spectrumMatcher.setParameter (index, (double) value, liveStep);
        const auto held = parameter.getValue();

        if (sameBits (held, value))
            return;

        value = held;
    }
}

// The plug-in state is written and read in PluginState.cpp.

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MurkwellAudioProcessor();
}
