#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The test thread is the host's message thread, as a host's UI thread would be.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
