/*
 * Defines the twelve parameters' ids, display names and defaults as arrays in ParameterIndex
 * order. It also turns a normalised value into display text, by mapping it with mapParameterValue
 * and formatting it for each parameter. The host-facing layout is built from the same arrays.
 * Every parameter is a 0..1 float whose text comes from parameterValueToText, so hosts and the
 * editor show the same strings.
 */
#include "processor/Parameters.h"

#include <cmath>

const std::array<const char*, numParameters> parameterIds {
    "Smooth", "Lows", "Highs", "Amount", "IrLength", "Samplerate",
    "OutputLevel", "StereoIn", "GainTarget", "GainSource", "Audition", "Live"
};

const std::array<const char*, numParameters> parameterNames {
    "Smooth", "Lows", "Highs", "Amount", "IR Length", "Samplerate",
    "Output Level", "Stereo In", "Gain Target", "Gain Source", "Audition", "Live FFT"
};

const std::array<float, numParameters> parameterDefaults {
    0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.35f, 0.0f, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f
};

namespace
{
constexpr int parameterVersionHint = 1;
// The step within 0..1, giving hosts 10001 distinct values.
constexpr float parameterInterval = 0.0001f;

juce::String percentText (double a)
{
    // Rounds to a whole percent, so a mapped 0.456 shows as 46%.
    return juce::String ((int) roundf ((float) (a * 100.0))) + "%";
}

juce::String onOffText (double a, const char* off, const char* on)
{
    // A mapped value of 0.5 or more counts as the second label.
    return a < 0.5 ? off : on;
}
} // namespace

juce::String parameterValueToText (float normalisedValue, int index)
{
    const auto a = mapParameterValue ((double) normalisedValue, index);

    switch (index)
    {
        case ParameterIndex::smooth:
        case ParameterIndex::amount:      return percentText (a);
        case ParameterIndex::lows:
        // The cast truncates, so a mapped 119.9 shows as 119Hz.
        case ParameterIndex::highs:       return juce::String ((int) a) + "Hz";
        case ParameterIndex::irLength:
        case ParameterIndex::samplerate:  return juce::String (a);
        case ParameterIndex::outputLevel: return onOffText (a, "Unity", "Normalized");
        case ParameterIndex::stereoIn:    return onOffText (a, "Mono", "Stereo");
        case ParameterIndex::gainTarget:
        case ParameterIndex::gainSource:  return juce::String (a, 1) + "dB";
        case ParameterIndex::audition:
        case ParameterIndex::live:        return onOffText (a, "Disabled", "Active");
        // An index outside the enumerated parameters gives empty text.
        default:                          return {};
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout
    createParameterLayout (juce::AudioProcessorParameter::Listener* listener)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int index = 0; index < numParameters; ++index)
    {
        auto toText = [index] (float value, int maximumLength)
        {
            // A length of zero or less gives empty text. Otherwise the text is cut to the length
            // the host allows, so "Normalized" with a limit of 4 becomes "Norm".
            if (maximumLength <= 0)
                return juce::String();

            return parameterValueToText (value, index).substring (0, maximumLength);
        };

        auto attributes = juce::AudioParameterFloatAttributes()
                              .withLabel ({})
                              .withCategory (juce::AudioProcessorParameter::genericParameter)
                              .withStringFromValueFunction (std::move (toText));

        auto parameter = std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { parameterIds[(size_t) index], parameterVersionHint },
            parameterNames[(size_t) index],
            juce::NormalisableRange<float> (0.0f, 1.0f, parameterInterval),
            parameterDefaults[(size_t) index],
            attributes);

        // This must come before the move below, because the move leaves parameter empty.
        parameter->addListener (listener);
        layout.add (std::move (parameter));
    }

    return layout;
}
