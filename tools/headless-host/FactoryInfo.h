#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// What a VST3 host reads from a module's factory before it creates anything.
struct FactoryInfo
{
    struct ClassInfo
    {
        juce::String category, name, subCategories, vendor, version, sdkVersion;
        int cardinality = 0;
        juce::uint32 classFlags = 0;
    };

    juce::String vendor, url, email;
    int flags = 0;
    std::vector<ClassInfo> classes;
};

// Opens the bundle's library as a host does (ModuleEntry, then GetPluginFactory)
// and reads the factory and class records. Returns nothing, with a reason in
// error, when the bundle cannot be opened.
std::optional<FactoryInfo> readFactoryInfo (const juce::File& bundle, juce::String& error);

// The library inside a Linux VST3 bundle.
juce::File bundleLibrary (const juce::File& bundle);
