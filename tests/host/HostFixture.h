#pragma once

#include "PluginHost.h"

#include <gtest/gtest.h>

constexpr double hostRate = 48000.0;
constexpr int hostBlockSize = 512;

inline juce::File builtBundle() { return juce::File (VARNELLE_BUNDLE_PATH); }

// One plug-in instance, loaded from the built bundle as a host loads it.
struct HostedPlugin : ::testing::Test
{
    void SetUp() override
    {
        plugin = load();
        ASSERT_NE (plugin, nullptr);
    }

    static std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = loadPlugin (builtBundle(), hostRate, hostBlockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioProcessorParameter& parameter (const juce::String& name)
    {
        auto* p = findParameter (*plugin, name);
        EXPECT_NE (p, nullptr) << name;
        return *p;
    }

    // Runs silence through the plug-in so that queued parameter changes reach its processor.
    void processSilence (int blocks = 1)
    {
        juce::AudioBuffer<float> buffer (2, hostBlockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
        }
    }

    // The plug-in's own state block, as its processor wrote it, out of what the host stores.
    std::unique_ptr<juce::XmlElement> pluginStateXml()
    {
        juce::MemoryBlock hostState;
        plugin->getStateInformation (hostState);
        auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (hostXml == nullptr || hostXml->getChildByName ("IComponent") == nullptr)
            return nullptr;

        juce::MemoryBlock component;
        component.fromBase64Encoding (hostXml->getChildByName ("IComponent")->getAllSubText());
        return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    }

    // A parameter's value in the plug-in's own state, or -1 when it is missing.
    double storedValue (const char* id)
    {
        const auto state = pluginStateXml();
        EXPECT_NE (state, nullptr);

        if (state != nullptr)
            for (auto* child : state->getChildWithTagNameIterator ("PARAM"))
                if (child->getStringAttribute ("id") == id)
                    return child->getDoubleAttribute ("value", -1.0);

        return -1.0;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
