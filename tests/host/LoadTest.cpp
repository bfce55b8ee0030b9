/*
 * Loads the built bundle as a host would, at 48 kHz and 512-sample blocks, and checks the
 * instance's name.
 */
#include "PluginHost.h"

#include <gtest/gtest.h>

TEST (Host, LoadsTheBundle)
{
    juce::String error;
    auto plugin = loadPlugin (juce::File (VARNELLE_BUNDLE_PATH), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_EQ (plugin->getName(), "Varnelle");
}
