/*
 * Checks the built bundle's identity from three sides: the factory and class records read straight
 * from the bundle, the description a host's scan builds from it, and the buses, MIDI, latency,
 * tail and layouts of a loaded instance. The first two tests read the bundle without loading it;
 * the last two use the HostedPlugin fixture, so each gets its own freshly loaded instance.
 */
#include "FactoryInfo.h"
#include "HostFixture.h"

TEST (HostIdentity, FactoryAndClassRecords)
{
    juce::String error;
    // An empty optional means the bundle could not be read; error then holds the reason, which the
    // assertion prints.
    const auto info = readFactoryInfo (builtBundle(), error);
    ASSERT_TRUE (info.has_value()) << error;

    EXPECT_EQ (info->vendor, "Tarnwick");
    EXPECT_EQ (info->url, "https://www.tarnwick.com");
    EXPECT_EQ (info->email, "");
    EXPECT_NE (info->flags & 16, 0); // Unicode strings

    // ASSERT, not EXPECT: the two indexed reads below need two records, and a failure ends the
    // test before them.
    ASSERT_GE (info->classes.size(), 2u);
    EXPECT_EQ (info->classes[0].category, "Audio Module Class");
    EXPECT_EQ (info->classes[1].category, "Component Controller Class");

    // The audio module and its controller must carry the same name, categories, vendor and
    // version.
    for (const auto& c : info->classes)
    {
        EXPECT_EQ (c.name, "Varnelle");
        EXPECT_EQ (c.subCategories, "Fx|Analyzer|EQ");
        EXPECT_EQ (c.vendor, "Tarnwick");
        EXPECT_EQ (c.version, "0.2.3");
        // Only the prefix is checked, so any 3.7 SDK revision passes.
        EXPECT_TRUE (c.sdkVersion.startsWith ("VST 3.7"));
        EXPECT_EQ (c.cardinality, 0x7fffffff); // many instances
        EXPECT_EQ (c.classFlags, 0u);
    }
}

TEST (HostIdentity, DescriptionAsAScanReportsIt)
{
    juce::String error;
    const auto description = describePlugin (builtBundle(), error);
    ASSERT_NE (description, nullptr) << error;

    EXPECT_EQ (description->name, "Varnelle");
    EXPECT_EQ (description->manufacturerName, "Tarnwick");
    EXPECT_EQ (description->version, "0.2.3");
    EXPECT_EQ (description->category, "Fx|Analyzer|EQ");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST_F (HostedPlugin, BusesMidiLatencyAndTail)
{
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (plugin->supportsDoublePrecisionProcessing());
}

TEST_F (HostedPlugin, AcceptsAndRefusesLayouts)
{
    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // Mono in may go to mono or stereo out, stereo only to stereo; stereo to mono and 5.1 either
    // way are refused.
    for (const auto& c : { Case { mono, mono, true }, Case { mono, stereo, true }, Case { stereo, stereo, true },
                           Case { stereo, mono, false }, Case { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // The description names the failing case, since all cases share one assertion.
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " to " << c.out.getDescription();
    }
}
