#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Where the README's build command installs the bundle.
juce::File installedBundle();

// Loads the bundle's plug-in through JUCE's VST3 hosting, as a host would.
// Message thread only. Returns nullptr with a reason in error on failure.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate,
                                                       int blockSize, juce::String& error);

// The plug-in's description as a host's scan reports it.
std::unique_ptr<juce::PluginDescription> describePlugin (const juce::File& bundle, juce::String& error);

// A parameter found by its name, or nullptr.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);
