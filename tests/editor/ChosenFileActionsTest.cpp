/*
 * Tests the functions that act on a file chosen in a dialog. Each returns no alert on success and
 * an alert on failure. Any chosen file, good or bad, makes its folder the remembered one, both in
 * pluginSettings and in the settings file. An empty File stands for a cancelled dialog and changes
 * nothing.
 */
#include "editor/ChosenFileActions.h"
#include "processor/PluginSettings.h"
#include "support/ScopedHome.h"
#include "support/StoppedWorker.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// folder points at the PluginSettings member that the action remembers its folder in. run returns
// an alert or nothing.
struct Action
{
    const char* name;
    juce::String PluginSettings::* folder;
    std::function<std::optional<FileAlert> (const juce::File&, SpectrumMatcher&)> run;
};

const Action actions[] = {
    { "Save Spectrum", &PluginSettings::spectrumSavePath,
      [] (const juce::File& f, SpectrumMatcher& e) { return saveChosenSpectrum (f, e, std::vector<float> (8192, 0.5f)); } },
    { "Load Spectrum", &PluginSettings::spectrumSavePath,
      [] (const juce::File& f, SpectrumMatcher& e) { return loadChosenSpectrum (f, e, SpectrumSide::source); } },
    { "EXPORT", &PluginSettings::irSavePath,
      [] (const juce::File& f, SpectrumMatcher& e) { return exportChosenImpulseResponse (f, e); } },
};

// Reads the settings back from disk, as opposed to the in-memory pluginSettings.
PluginSettings savedSettings()
{
    PluginSettings settings;
    loadSettings (settings);
    return settings;
}

struct ChosenFileTest : ::testing::Test
{
    ScopedHome home;
    // A copy of the global settings, put back by the destructor so that one test's folders do not
    // reach the next test.
    const PluginSettings before = pluginSettings;
    QuietEngine quiet;

    ~ChosenFileTest() override { pluginSettings = before; }
};
} // namespace

TEST_F (ChosenFileTest, ACancelledDialogDoesNothing)
{
    for (const auto& action : actions)
    {
        EXPECT_FALSE (action.run (juce::File(), quiet.engine)) << action.name;
        EXPECT_EQ (pluginSettings.*action.folder, before.*action.folder) << action.name;
        EXPECT_FALSE (juce::File (getSettingsFolder()).exists()) << action.name << ": no settings file written";
    }
}

TEST_F (ChosenFileTest, TheFolderIsRememberedAndSavedWhetherOrNotTheFileWorks)
{
    const auto folder = home.path().getChildFile ("chosen");
    ASSERT_TRUE (folder.createDirectory());
    const auto notAFolder = home.path().getChildFile ("plain");
    ASSERT_TRUE (notAFolder.replaceWithText ("a file"));

    for (const auto& action : actions)
    {
        // A file that works (loading the one saved before), then one that cannot.
        const auto good = folder.getChildFile (juce::String (action.name).removeCharacters (" ") + ".file");
        // Loading needs an existing file, so a spectrum is saved there first.
        if (juce::String (action.name) == "Load Spectrum")
        {
            ASSERT_FALSE (saveChosenSpectrum (good, quiet.engine, std::vector<float> (8192, 0.5f)));
        }

        EXPECT_FALSE (action.run (good, quiet.engine)) << action.name;
        EXPECT_EQ (pluginSettings.*action.folder, folder.getFullPathName()) << action.name;
        EXPECT_EQ (savedSettings().*action.folder, folder.getFullPathName()) << action.name;

        // A child of a plain file can be neither written nor read.
        const auto bad = notAFolder.getChildFile ("x.file");
        EXPECT_TRUE (action.run (bad, quiet.engine)) << action.name << ": an alert";
        EXPECT_EQ (savedSettings().*action.folder, notAFolder.getFullPathName()) << action.name;
    }

    // Only Load Spectrum feeds the source side: one block, with its 8192 values of 0.5.
    EXPECT_EQ (quiet.engine.sourceBlockCount, 1) << "the loaded file reached the engine";
    EXPECT_EQ (quiet.engine.sourceSum[8191], 0.5f);
}
