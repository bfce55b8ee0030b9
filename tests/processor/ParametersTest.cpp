/*
 * Checks the processor's parameters in three ways. First, the text parameterValueToText shows for
 * a normalised value. Second, that the layout built into a value tree holds numParameters float
 * parameters in the order of parameterIds, with the expected names and defaults. Third, that text
 * handed to a host is cut to the length it asks for. Every parameter is a plain 0 to 1 float
 * stepped by 0.0001, so what a value means is decided by parameterValueToText alone.
 */
#include "processor/Parameters.h"

#include <gtest/gtest.h>

namespace
{
// A normalised value and the exact text parameterValueToText must give for it.
struct TextCase
{
    // A ParameterIndex value, which also indexes parameterIds in the failure message.
    int index;
    // The normalised value in 0 to 1, as a host holds it.
    float value;
    const char* text;
};

// What hosts and the value labels show, including the rounding corners of the
// single-precision mappings.
const TextCase textCases[] = {
    { ParameterIndex::irLength, 0.0f, "1024" },
    { ParameterIndex::irLength, 0.2499f, "1024" },
    { ParameterIndex::irLength, 0.25f, "2048" },
    { ParameterIndex::irLength, 0.5f, "4096" },
    { ParameterIndex::irLength, 0.75f, "8192" },
    { ParameterIndex::samplerate, 0.0f, "44100" },
    { ParameterIndex::samplerate, 0.25f, "48000" },
    { ParameterIndex::samplerate, 0.35f, "48000" },
    { ParameterIndex::samplerate, 0.48f, "48000" },
    { ParameterIndex::samplerate, 0.5f, "88200" },
    { ParameterIndex::samplerate, 0.73f, "88200" },
    { ParameterIndex::samplerate, 0.75f, "96000" },
    { ParameterIndex::samplerate, 1.0f, "96000" },
    { ParameterIndex::outputLevel, 0.4999f, "Unity" },
    { ParameterIndex::outputLevel, 0.5f, "Normalized" },
    { ParameterIndex::stereoIn, 0.4999f, "Mono" },
    { ParameterIndex::stereoIn, 0.5f, "Stereo" },
    { ParameterIndex::audition, 0.4999f, "Disabled" },
    { ParameterIndex::audition, 0.5f, "Active" },
    { ParameterIndex::live, 0.5f, "Active" },
    { ParameterIndex::live, 0.0f, "Disabled" },
    { ParameterIndex::lows, 0.0f, "0Hz" },
    { ParameterIndex::lows, 0.5f, "45Hz" },
    { ParameterIndex::lows, 0.9999f, "499Hz" },
    { ParameterIndex::lows, 1.0f, "500Hz" },
    { ParameterIndex::highs, 0.0f, "2000Hz" },
    { ParameterIndex::highs, 0.5f, "9333Hz" },
    { ParameterIndex::highs, 1.0f, "24000Hz" },
    { ParameterIndex::gainTarget, 0.0f, "-60.0dB" },
    { ParameterIndex::gainTarget, 0.4995f, "-0.1dB" },
    { ParameterIndex::gainTarget, 0.4999f, "-0.0dB" },
    { ParameterIndex::gainTarget, 0.5f, "0.0dB" },
    { ParameterIndex::gainSource, 1.0f, "60.0dB" },
    { ParameterIndex::smooth, 0.0f, "0%" },
    { ParameterIndex::smooth, 0.125f, "13%" },
    { ParameterIndex::amount, 0.355f, "36%" }, // 35.4999989 rounds to 35.5 in single precision first
    { ParameterIndex::amount, 1.0f, "100%" },
};

// The parameters as the processor holds them; any processor can own the tree.
struct ParameterTree
{
    // Its getParameters list is where the layout test reads the parameters back, in the order the
    // tree added them.
    juce::AudioProcessorGraph owner;
    // Building the tree adds every parameter of the layout to owner.
    juce::AudioProcessorValueTreeState tree { owner, nullptr, "Varnelle", createParameterLayout (nullptr) };
};
} // namespace

TEST (Parameters, DisplayTexts)
{
    for (const auto& c : textCases)
        EXPECT_EQ (parameterValueToText (c.value, c.index), juce::String (c.text))
            << "parameter " << parameterIds[(size_t) c.index] << " at " << c.value;
}

TEST (Parameters, LayoutHoldsTheTwelveInIndexOrder)
{
    ParameterTree parameters;
    const auto& list = parameters.owner.getParameters();
    // ASSERT rather than EXPECT, because the loop below indexes list up to numParameters.
    ASSERT_EQ (list.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (list[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), juce::String (parameterIds[(size_t) i]));
        EXPECT_EQ (parameter->getName (100), juce::String (parameterNames[(size_t) i]));
        // The default is compared as the normalised value that the base class interface reports.
        EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (parameter)->getDefaultValue(), parameterDefaults[(size_t) i]);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getLabel(), juce::String());
        EXPECT_EQ (parameter->range.start, 0.0f);
        EXPECT_EQ (parameter->range.end, 1.0f);
        // The 0.0001 step is why textCases use values such as 0.4999 for the last step below a
        // switch point.
        EXPECT_EQ (parameter->range.interval, 0.0001f);
        EXPECT_EQ (parameter->range.skew, 1.0f);
    }
}

TEST (Parameters, HostTextIsCutToTheRequestedLength)
{
    ParameterTree parameters;
    auto* gain = parameters.tree.getParameter ("GainTarget");
    ASSERT_NE (gain, nullptr);

    // A length of 3 keeps the first three characters of -60.0dB, a length of 0 gives empty text,
    // and 128 leaves the whole text.
    EXPECT_EQ (gain->getText (0.0f, 3), "-60");
    EXPECT_EQ (gain->getText (0.0f, 0), "");
    EXPECT_EQ (gain->getText (0.0f, 128), "-60.0dB");
}
