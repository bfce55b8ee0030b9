/*
 * Checks the parameter list a host sees and that edits made through it reach the processor. Values
 * are read back from the plug-in's own state block with storedValue, so processSilence runs first
 * each time to carry queued changes through.
 */
#include "HostFixture.h"

TEST_F (HostedPlugin, TwelveParametersPlusBypassWithTheirTexts)
{
    struct Expected { const char* name; const char* text; };
    const Expected expected[] = {
        { "Smooth", "0%" }, { "Lows", "0Hz" }, { "Highs", "24000Hz" }, { "Amount", "100%" },
        { "IR Length", "4096" }, { "Samplerate", "48000" }, { "Output Level", "Unity" },
        { "Stereo In", "Stereo" }, { "Gain Target", "0.0dB" }, { "Gain Source", "0.0dB" },
        { "Audition", "Disabled" }, { "Live FFT", "Disabled" }, { "Bypass", "Off" },
    };

    const auto& parameters = plugin->getParameters();
    // Twelve parameters plus Bypass, which comes last.
    ASSERT_EQ (parameters.size(), 13);

    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ (parameters[i]->getName (128), juce::String (expected[i].name));
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), juce::String (expected[i].text)) << expected[i].name;
        EXPECT_TRUE (parameters[i]->isAutomatable());
    }

    // Bypass is a two-state switch.
    EXPECT_EQ (parameters[12]->getNumSteps(), 2);
    // getText takes a normalised value; the mappings are not linear, as half of Highs' range reads
    // 9333Hz rather than half of 24000.
    EXPECT_EQ (parameters[4]->getText (0.75f, 128), "8192");
    EXPECT_EQ (parameters[8]->getText (0.0f, 128), "-60.0dB");
    EXPECT_EQ (parameters[2]->getText (0.5f, 128), "9333Hz");
}

TEST_F (HostedPlugin, ParameterChangesReachTheProcessor)
{
    parameter ("Lows").setValueNotifyingHost (1.0f);
    parameter ("Audition").setValueNotifyingHost (1.0f);
    processSilence();

    EXPECT_EQ (storedValue ("Lows"), 1.0);
    EXPECT_EQ (storedValue ("Audition"), 1.0);
    // Highs was not touched: its default, 24000Hz, is already the top of its range.
    EXPECT_EQ (storedValue ("Highs"), 1.0);
    // Lows at its top reads 500Hz.
    EXPECT_EQ (parameter ("Lows").getCurrentValueAsText(), "500Hz");
}

TEST_F (HostedPlugin, HostRateChangeSetsTheImpulseResponseRate)
{
    plugin->releaseResources();
    plugin->prepareToPlay (44100.0, hostBlockSize);
    processSilence();

    // The processor changed "Samplerate" itself; JUCE's client reports such a
    // change with the next processed block, and it is in the plug-in's state.
    EXPECT_EQ (storedValue ("Samplerate"), 0.0);
    // Smooth is the untouched control: only Samplerate follows the host's rate.
    EXPECT_EQ (storedValue ("Smooth"), 0.0);
}
