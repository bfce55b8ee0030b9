/*
 * Opens the bundle through JUCE's VST3 format the way a host scan does. describePlugin scans the
 * bundle and keeps the first description found, loadPlugin turns that description into a running
 * instance with the given rate and block size, and findParameter searches an instance's parameters
 * by exact name.
 */
#include "PluginHost.h"

juce::File installedBundle()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".vst3").getChildFile ("Varnelle.vst3");
}

std::unique_ptr<juce::PluginDescription> describePlugin (const juce::File& bundle, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    // When a bundle holds several classes, only the first description is used.
    return std::make_unique<juce::PluginDescription> (*found[0]);
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate,
                                                       int blockSize, juce::String& error)
{
    auto description = describePlugin (bundle, error);

    if (description == nullptr)
        return nullptr;

    juce::VST3PluginFormat format;
    // A fresh format object is enough here; it carries no state from the scan in describePlugin.
    return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}
