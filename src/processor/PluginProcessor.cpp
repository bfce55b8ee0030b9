#include "processor/PluginProcessor.h"

#include "processor/PluginSettings.h"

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
      parameters (*this, nullptr, stateType, createParameterLayout (this))
{
    for (int i = 0; i < numParameters; ++i)
        pushParameterToEngine (i);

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
    spectrumMatcher.process (buffer);
}

double MurkwellAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool MurkwellAudioProcessor::acceptsMidi() const { return false; }
bool MurkwellAudioProcessor::producesMidi() const { return false; }
bool MurkwellAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* MurkwellAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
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

void MurkwellAudioProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    spectrumMatcher.setParameter (parameterIndex, (double) newValue);
    editorRefreshLink.requestRefresh();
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

void MurkwellAudioProcessor::pushParameterToEngine (int index)
{
    spectrumMatcher.setParameter (index, (double) getParameterByIndex (index).getValue());
}

// The plug-in state is written and read in PluginState.cpp.

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MurkwellAudioProcessor();
}
