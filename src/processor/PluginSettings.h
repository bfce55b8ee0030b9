#pragma once

#include <juce_core/juce_core.h>

// What every instance in the process shares and no host project keeps: the
// editor's width and the folders the file dialogs open in. Message thread only.
struct PluginSettings
{
    int pluginWidth = 365;
    juce::String irSavePath = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();
    juce::String spectrumSavePath = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();
};

extern PluginSettings pluginSettings;

// <application data>/Tarnwick/Varnelle
juce::String getSettingsFolder();

// Creates the maker, settings and presets folders where missing.
void ensureSettingsFolders();

// Fills settings from "Settings.json"; writes the file when it does not exist.
void loadSettings (PluginSettings& settings);

// Takes the keys it knows from the content of a settings file; anything else
// (a missing key, text that is not a JSON object or not UTF-8) leaves the
// fields as they are.
void readSettingsData (const juce::MemoryBlock& content, PluginSettings& settings);

// Replaces "Settings.json" whole with the settings.
void saveSettings (const PluginSettings& settings);
