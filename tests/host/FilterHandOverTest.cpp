// Host automation moves "Amount" while the plug-in auditions noise on the host's
// audio thread: the output moves from the old filter to the new one without a gap.
#include "HostFixture.h"

#include <cmath>
#include <thread>

namespace
{
constexpr int numBlocks = 200;      // about two seconds
constexpr int automatedBlock = 20;

// The host's stored state for an instance with a target (a lift at 1 kHz and a
// dip at 6 kHz) and a flat source recorded, auditioning, at the given "Amount".
juce::MemoryBlock hostStateWith (juce::AudioPluginInstance& plugin, float amount)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;
    component.fromBase64Encoding (hostXml->getChildByName ("IComponent")->getAllSubText());
    auto ours = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());

    std::vector<float> target (8192), source (8192, 1.0f);
    for (size_t k = 0; k <= 4096; ++k)
    {
        const auto octaves = std::log2 (std::max (1.0, (double) k * hostRate / 8192.0));
        const auto db = 9.0 * std::exp (-std::pow (octaves - std::log2 (1000.0), 2.0))
                        - 7.0 * std::exp (-4.0 * std::pow (octaves - std::log2 (6000.0), 2.0));
        target[k] = target[(8192 - k) % 8192] = (float) std::pow (10.0, db / 20.0);
    }

    for (auto [tag, sum] : { std::pair ("TargetFrequencyResponse", &target), std::pair ("SourceFrequencyResponse", &source) })
    {
        auto* element = ours->getChildByName (tag);
        element->deleteAllChildElements();
        element->addTextElement (juce::Base64::toBase64 (sum->data(), sum->size() * sizeof (float)));
        element->setAttribute ("blocksProcessed", 1);
    }

    for (auto* child : ours->getChildWithTagNameIterator ("PARAM"))
    {
        if (child->getStringAttribute ("id") == "Amount")
            child->setAttribute ("value", (double) amount);
        if (child->getStringAttribute ("id") == "Audition")
            child->setAttribute ("value", 1.0);
    }

    juce::AudioProcessor::copyXmlToBinary (*ours, component);
    juce::XmlElement wrapper ("VST3PluginState");
    wrapper.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (wrapper, result);
    return result;
}

// An instance restored to that state, with its filter designed and playing.
std::unique_ptr<juce::AudioPluginInstance> auditioningAt (float amount)
{
    auto plugin = HostedPlugin::load();
    const auto state = hostStateWith (*plugin, amount);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    plugin->prepareToPlay (hostRate, hostBlockSize);

    juce::AudioBuffer<float> silence (2, hostBlockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 60; ++block)
    {
        silence.clear();
        plugin->processBlock (silence, midi);
        juce::Thread::sleep (5);
    }

    return plugin;
}

juce::AudioBuffer<float> noise (int seed)
{
    juce::AudioBuffer<float> buffer (2, numBlocks * hostBlockSize);
    juce::Random random (seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    return buffer;
}

// Runs the signal through the plug-in block by block on a thread of its own, as
// the host's audio thread; `automate` runs before each block.
juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                               std::function<void (int block)> automate = {})
{
    auto output = input;

    std::thread audio ([&]
    {
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            if (automate)
                automate (block);

            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, block * hostBlockSize, hostBlockSize);
            plugin.processBlock (view, midi);
            juce::Thread::sleep (2); // about the host's pace, so the worker keeps up
        }
    });

    audio.join();
    return output;
}
} // namespace

TEST (HostFilterHandOver, AutomatedChangeMovesToTheNewFilterWithoutAGap)
{
    struct Case { const char* name; float from, to; };

    for (const auto& c : { Case { "large", 0.2f, 1.0f }, Case { "small", 0.98f, 1.0f } })
    {
        const auto input = noise (5);
        const auto before = play (*auditioningAt (c.from), input);
        const auto after = play (*auditioningAt (c.to), input);

        auto plugin = auditioningAt (c.from);
        auto* amount = findParameter (*plugin, "Amount");
        ASSERT_NE (amount, nullptr);
        const auto output = play (*plugin, input, [&] (int block)
        {
            if (block == automatedBlock)
                amount->setValueNotifyingHost (c.to); // reaches the plug-in with the next block, on this thread
        });

        const auto rounding = 1e-4f * after.getMagnitude (0, after.getNumSamples());
        float filtersApart = 0.0f;
        for (int i = 0; i < input.getNumSamples(); ++i)
            filtersApart = std::max (filtersApart, std::abs (before.getSample (0, i) - after.getSample (0, i)));
        ASSERT_GT (filtersApart, 20.0f * rounding) << c.name;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const auto a = before.getSample (ch, i), b = after.getSample (ch, i), y = output.getSample (ch, i);

                // Never outside the two filters' outputs: no gap, no missing tail.
                ASSERT_GE (y, std::min (a, b) - rounding) << c.name << " channel " << ch << " at " << i;
                ASSERT_LE (y, std::max (a, b) + rounding) << c.name << " channel " << ch << " at " << i;

                if (i < automatedBlock * hostBlockSize)
                {
                    ASSERT_NEAR (y, a, rounding) << c.name << " channel " << ch << " at " << i;
                }
            }

            // The last half second is the new filter on the whole input.
            for (int i = output.getNumSamples() - 24000; i < output.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (ch, i), after.getSample (ch, i), rounding) << c.name << " channel " << ch << " at " << i;
        }
    }
}

TEST (HostFilterHandOver, AnAutomatedRampStaysBetweenTheFiltersAtItsEnds)
{
    // "Amount" from 0.98 to 1.0 over two seconds, a new value with every block.
    // Each 10 ms window's level stays between the levels of the two end filters.
    const auto input = noise (6);
    const auto first = play (*auditioningAt (0.98f), input);
    const auto last = play (*auditioningAt (1.0f), input);

    auto plugin = auditioningAt (0.98f);
    auto* amount = findParameter (*plugin, "Amount");
    ASSERT_NE (amount, nullptr);
    const auto output = play (*plugin, input, [&] (int block)
    {
        amount->setValueNotifyingHost (0.98f + 0.02f * (float) block / (float) (numBlocks - 1));
    });

    constexpr int window = 480;
    double worstDeparture = 0.0;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int start = 0; start + window <= output.getNumSamples(); start += window)
        {
            const auto level = [&] (const juce::AudioBuffer<float>& b) { return juce::Decibels::gainToDecibels ((double) b.getRMSLevel (ch, start, window)); };
            const auto low = std::min (level (first), level (last)), high = std::max (level (first), level (last));
            worstDeparture = std::max ({ worstDeparture, low - level (output), level (output) - high });
        }
    }

    std::printf ("largest departure of a 10 ms level from the end filters' range: %.3f dB\n", worstDeparture);
    EXPECT_LT (worstDeparture, 0.1);
}
