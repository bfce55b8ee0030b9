#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/ParameterMapping.h"

#include <array>

extern const std::array<const char*, numParameters> parameterIds;
extern const std::array<const char*, numParameters> parameterNames;
extern const std::array<float, numParameters> parameterDefaults;

// What hosts and the editor's labels show for a normalised value.
juce::String parameterValueToText (float normalisedValue, int index);

// Creates the twelve parameters in index order, each with the listener attached.
juce::AudioProcessorValueTreeState::ParameterLayout
    createParameterLayout (juce::AudioProcessorParameter::Listener* listener);
