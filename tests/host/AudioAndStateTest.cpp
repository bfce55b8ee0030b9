#include "HostFixture.h"

#include <cstring>
#include <fstream>
#include <tuple>

namespace
{
juce::AudioBuffer<float> noise (int channels, int length, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer (channels, length);
    juce::Random random (seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

// Largest difference between what went in and what came out, block by block.
float passThrough (juce::AudioPluginInstance& plugin, int blocks)
{
    float largest = 0.0f;
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        const auto input = noise (2, hostBlockSize, b);
        auto buffer = input;
        plugin.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < hostBlockSize; ++i)
                largest = std::max (largest, std::abs (buffer.getSample (ch, i) - input.getSample (ch, i)));
    }

    return largest;
}

// A number from the process's status, such as "Threads" or "VmRSS" (in kB); -1 when missing.
long processStatus (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (field + ":", 0) == 0)
            return std::stol (line.substr (field.size() + 1));
    return -1;
}
} // namespace

TEST_F (HostedPlugin, AudioPassesUnchangedWithAuditionOff)
{
    plugin->prepareToPlay (hostRate, hostBlockSize);
    EXPECT_EQ (passThrough (*plugin, 50), 0.0f);

    // With nothing recorded the filter is a unit impulse: auditioning changes nothing either.
    parameter ("Audition").setValueNotifyingHost (1.0f);
    processSilence (10);
    juce::Thread::sleep (50);
    EXPECT_EQ (passThrough (*plugin, 50), 0.0f);
}

TEST_F (HostedPlugin, StateRoundTripThroughTheHost)
{
    parameter ("Smooth").setValueNotifyingHost (0.25f);
    parameter ("Gain Source").setValueNotifyingHost (0.75f);
    parameter ("Bypass").setValueNotifyingHost (1.0f);
    processSilence();

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());

    for (int i = 0; i < plugin->getParameters().size(); ++i)
        EXPECT_EQ (fresh->getParameters()[i]->getValue(), plugin->getParameters()[i]->getValue())
            << plugin->getParameters()[i]->getName (64);

    EXPECT_EQ (findParameter (*fresh, "Smooth")->getCurrentValueAsText(), "25%");
    EXPECT_EQ (findParameter (*fresh, "Bypass")->getValue(), 1.0f);
}

TEST (HostInstances, ManyInstancesComeAndGoWithoutLeakingThreadsOrMemory)
{
    // Warm up: the first instance loads the module and JUCE's shared objects.
    HostedPlugin::load().reset();
    const auto threadsBefore = processStatus ("Threads");
    const auto memoryBefore = processStatus ("VmRSS");

    for (int i = 0; i < 40; ++i)
    {
        auto a = HostedPlugin::load();
        auto b = HostedPlugin::load();
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);
        a->prepareToPlay (hostRate, hostBlockSize);
        EXPECT_EQ (passThrough (*a, 2), 0.0f);
        a->releaseResources();
    }

    juce::Thread::sleep (100);
    EXPECT_EQ (processStatus ("Threads"), threadsBefore); // every engine's worker was joined
    EXPECT_LT (processStatus ("VmRSS") - memoryBefore, 20 * 1024) << "kB grown over 80 instances";
}

TEST_F (HostedPlugin, RecordedSpectraSurviveTheHostsStateBitForBit)
{
    // A project saved with recordings: the plug-in's own block with two sums,
    // in the host's wrapper, as a host would hand it back.
    std::vector<float> target (8192), source (8192);
    juce::Random random (7);
    for (size_t k = 0; k < target.size(); ++k)
    {
        target[k] = 0.25f + random.nextFloat();
        source[k] = 0.25f + random.nextFloat();
    }

    auto ours = pluginStateXml();
    ASSERT_NE (ours, nullptr);
    for (auto [tag, sum, count] : { std::tuple ("TargetFrequencyResponse", &target, 5), std::tuple ("SourceFrequencyResponse", &source, 9) })
    {
        auto* element = ours->getChildByName (tag);
        ASSERT_NE (element, nullptr);
        element->deleteAllChildElements();
        element->addTextElement (juce::Base64::toBase64 (sum->data(), sum->size() * sizeof (float)));
        element->setAttribute ("blocksProcessed", count);
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*ours, block);
    juce::XmlElement wrapper ("VST3PluginState");
    wrapper.createNewChildElement ("IComponent")->addTextElement (block.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (wrapper, hostState);
    plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());

    // Through the host once more: save from this instance, restore into a fresh one.
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());
    plugin = std::move (fresh);

    const auto restored = pluginStateXml();
    ASSERT_NE (restored, nullptr);
    for (auto [tag, sum, count] : { std::tuple ("TargetFrequencyResponse", &target, 5), std::tuple ("SourceFrequencyResponse", &source, 9) })
    {
        const auto* element = restored->getChildByName (tag);
        ASSERT_NE (element, nullptr);
        juce::MemoryOutputStream bytes;
        ASSERT_TRUE (juce::Base64::convertFromBase64 (bytes, element->getAllSubText()));
        ASSERT_EQ (bytes.getDataSize(), sum->size() * sizeof (float));
        EXPECT_EQ (std::memcmp (bytes.getData(), sum->data(), bytes.getDataSize()), 0) << tag;
        EXPECT_EQ (element->getIntAttribute ("blocksProcessed"), count) << tag;
    }

    // With both spectra back the plug-in designs a filter: auditioning changes
    // the audio, and JUCE's "Bypass" passes it untouched again.
    plugin->prepareToPlay (hostRate, hostBlockSize);
    parameter ("Audition").setValueNotifyingHost (1.0f);
    auto changed = 0.0f;
    for (int attempt = 0; attempt < 1000 && changed < 0.01f; ++attempt) // until the worker's rebuild is in
    {
        juce::Thread::sleep (10);
        changed = passThrough (*plugin, 1);
    }
    EXPECT_GT (changed, 0.01f);

    parameter ("Bypass").setValueNotifyingHost (1.0f);
    processSilence();
    EXPECT_EQ (passThrough (*plugin, 20), 0.0f);
}

// Mono in, stereo out: JUCE's VST3 wrapper hands the plug-in a scratch channel
// for the second output that still holds what it carried before (here the last
// stereo block), and the host's own second channel holds garbage. The second
// output leaves silent, dry and auditioning.
TEST_F (HostedPlugin, MonoInStereoOutGivesASilentSecondChannel)
{
    plugin->prepareToPlay (hostRate, hostBlockSize);
    passThrough (*plugin, 4); // noise in both scratch channels
    plugin->releaseResources();

    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (plugin->setBusesLayout (monoToStereo));
    plugin->prepareToPlay (hostRate, hostBlockSize);

    juce::MidiBuffer midi;

    for (const auto audition : { 0.0f, 1.0f })
    {
        parameter ("Audition").setValueNotifyingHost (audition);

        for (int block = 0; block < 20; ++block)
        {
            auto buffer = noise (2, hostBlockSize, 100 + block);
            const auto input = buffer;
            for (int i = 0; i < hostBlockSize; ++i)
                buffer.setSample (1, i, 1.0e30f);

            plugin->processBlock (buffer, midi);

            for (int i = 0; i < hostBlockSize; ++i)
            {
                ASSERT_EQ (buffer.getSample (1, i), 0.0f) << "audition " << audition << ", block " << block << ", sample " << i;
                ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << "nothing recorded: a unit impulse";
            }
        }
    }
}
