#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE needs its message manager for processors, editors and timers; the test
// thread becomes JUCE's message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
