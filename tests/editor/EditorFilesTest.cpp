/*
 * Each test opens a dialog through the editor and then answers it with world.choose. The test
 * world records each dialog it is asked for, and world.alerts collects the alerts the editor
 * shows. An empty File plays a cancelled dialog. With the worker stopped, nothing changes the
 * engine between the test's steps. The settings on disk are read back to see which folder was
 * remembered.
 */
#include "editor/EditorTesting.h"

#include "support/StoppedWorker.h"
#include "widgets/WidgetTesting.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

// The editor's file dialogs, from the menu item or the button to the file on disk
// and the engine. The test plays the user and picks the file a dialog would give.
namespace
{
constexpr int saveFlags = 130; // saveMode | warnAboutOverwriting
constexpr int openFlags = 1;   // openMode

// Reads the settings from disk, so the tests see what was saved and not only what is in memory.
PluginSettings savedSettings()
{
    PluginSettings saved;
    loadSettings (saved);
    return saved;
}

struct FilesTest : ::testing::Test
{
    FilesTest()
    {
        stopWorker (engine);
        // The folder the tests choose files in. Both remembered folders start at home, so a first
        // dialog opens there and a newly remembered folder shows as a change.
        folder = open.home.path().getChildFile ("spectra");
        folder.createDirectory();
        pluginSettings.spectrumSavePath = open.home.path().getFullPathName();
        pluginSettings.irSavePath = open.home.path().getFullPathName();
    }

    // Chooses a menu item of the side's record toggle.
    void chooseFromMenu (juce::Button& side, int item)
    {
        // A right click on a record toggle opens its menu. In these tests item 1 is Load Spectrum
        // and item 2 is Save Spectrum.
        e.mouseDown (widget_testing::mouseEvent (side, 10, 10, juce::ModifierKeys::rightButtonModifier));
        world.pick (item);
    }

    void expectDialog (const char* title, const char* patterns, int flags, const juce::File& initialFolder)
    {
        ASSERT_FALSE (world.dialogs.empty());
        const auto& dialog = world.dialogs.back();
        EXPECT_EQ (dialog.title, title);
        EXPECT_EQ (dialog.patterns, patterns);
        EXPECT_EQ (dialog.flags, flags);
        EXPECT_EQ (dialog.initialPath, initialFolder.getFullPathName());
        EXPECT_TRUE (world.openDialog) << "the dialog waits for the user";
        EXPECT_NE (e.fileChooser, nullptr) << "the editor holds its dialog";
    }

    OpenEditor open;
    MurkwellAudioProcessorEditor& e = *open.editor;
    TestWorld& world = *open.world;
    SpectrumMatcher& engine = open.processor.spectrumMatcher;
    juce::File folder;
};
} // namespace

TEST_F (FilesTest, SaveTheTargetThenLoadItIntoTheSource)
{
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        for (size_t i = 0; i < engine.targetSum.size(); ++i)
            engine.targetSum[i] = 0.5f + (float) i;
        engine.targetBlockCount = 2;
    }
    engine.targetGain = 3.0f;
    // Taken before the sums change below, so it holds what the menu item must save.
    const auto expected = spectrumToSave (engine, SpectrumSide::target);

    chooseFromMenu (e.targetButton, 2);
    expectDialog ("Save Spectrum", "*.spectrum", saveFlags, open.home.path());

    // The values were taken when the item was chosen, not when the file is.
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        engine.targetSum.fill (9.0f);
    }
    const auto file = folder.getChildFile ("target.spectrum");
    world.choose (file);

    EXPECT_EQ (file.loadFileAsString(), formatSpectrumText (48000, expected.data()));
    EXPECT_EQ (savedSettings().spectrumSavePath, folder.getFullPathName());
    EXPECT_TRUE (world.alerts.empty());

    chooseFromMenu (e.sourceButton, 1);
    // The load dialog opens in the folder just remembered by the save.
    expectDialog ("Load Spectrum", "*.spectrum", openFlags, folder);
    engine.rebuildNeeded = false;
    world.choose (file);

    const std::lock_guard<std::mutex> lock (engine.mutex);
    EXPECT_EQ (engine.sourceBlockCount, 1);
    // The file holds values with 8 decimals, so the loaded bin must equal expected[10] passed
    // through the same formatting.
    EXPECT_EQ (engine.sourceSum[10], juce::String (expected[10], 8).getFloatValue());
    EXPECT_EQ (engine.targetBlockCount, 2) << "the other side is untouched";
    EXPECT_TRUE (engine.rebuildNeeded.load());
    EXPECT_TRUE (world.alerts.empty());
}

TEST_F (FilesTest, LoadingReportsRefusedFilesAndAnotherRate)
{
    const auto notASpectrum = folder.getChildFile ("notes.spectrum");
    // A rate line and a single value: the load is refused and no block is loaded.
    ASSERT_TRUE (notASpectrum.replaceWithText ("48000\r\n1.0"));

    chooseFromMenu (e.targetButton, 1);
    world.choose (notASpectrum);
    ASSERT_EQ (world.alerts.size(), 1u);
    EXPECT_EQ (world.alerts[0].title, "Spectrum Not Loaded");
    EXPECT_EQ (savedSettings().spectrumSavePath, folder.getFullPathName()) << "the folder is remembered all the same";
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        EXPECT_EQ (engine.targetBlockCount, 0);
    }

    // 4096 values after a rate other than the processor's 48000: loaded, but with a warning.
    juce::StringArray lines ("44100");
    for (int i = 0; i < 4096; ++i)
        lines.add ("0.50000000");
    const auto otherRate = folder.getChildFile ("44100.spectrum");
    ASSERT_TRUE (otherRate.replaceWithText (lines.joinIntoString ("\r\n")));

    chooseFromMenu (e.targetButton, 1);
    world.choose (otherRate);
    ASSERT_EQ (world.alerts.size(), 2u);
    EXPECT_EQ (world.alerts[1].title, "Samplerate Difference");
    const std::lock_guard<std::mutex> lock (engine.mutex);
    EXPECT_EQ (engine.targetBlockCount, 1) << "loaded all the same";
}

TEST_F (FilesTest, ExportWritesTheResponseAndRemembersTheFolder)
{
    {
        const std::lock_guard<std::mutex> lock (engine.mutex);
        // Four samples at 88200. The file must keep that rate, be 24-bit mono and hold exactly
        // these four samples.
        engine.impulseResponse = { 0.5f, -0.25f, 1.2f, 0.0f };
    }
    engine.irSampleRate = 88200;

    e.exportButton.onClick();
    expectDialog ("Save Impulse Response", "*.wav", saveFlags, open.home.path());
    const auto file = folder.getChildFile ("response.wav");
    world.choose (file);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 88200.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 1u);
    ASSERT_EQ (reader->lengthInSamples, 4);
    juce::AudioBuffer<float> samples (1, 4);
    reader->read (&samples, 0, 4, 0, true, false);
    // One 24-bit step is 1/8388608, so 0.5 must come back within that step.
    EXPECT_NEAR (samples.getSample (0, 0), 0.5f, 1.0f / 8388608.0f);
    // 1.2 lies above full scale, so it must come back as the largest positive 24-bit value.
    EXPECT_NEAR (samples.getSample (0, 2), 8388607.0f / 8388608.0f, 1e-9f) << "1.2 is written as full scale";

    EXPECT_EQ (savedSettings().irSavePath, folder.getFullPathName());
    EXPECT_TRUE (world.alerts.empty());
}

TEST_F (FilesTest, ACancelledDialogChangesNothingAndAFailedWriteIsReported)
{
    // Settings on disk before anything happens, compared after the two cancelled dialogs.
    const auto before = savedSettings();

    // An empty File stands for the user cancelling each dialog.
    e.exportButton.onClick();
    world.choose (juce::File());
    chooseFromMenu (e.targetButton, 1);
    world.choose (juce::File());
    EXPECT_EQ (savedSettings().irSavePath, before.irSavePath);
    EXPECT_EQ (savedSettings().spectrumSavePath, before.spectrumSavePath);
    EXPECT_TRUE (world.alerts.empty());

    // Into a folder that cannot exist: a plain file stands where it should be.
    const auto plain = folder.getChildFile ("plain");
    ASSERT_TRUE (plain.replaceWithText ("x"));
    e.exportButton.onClick();
    // The write fails because its folder would be a plain file.
    world.choose (plain.getChildFile ("response.wav"));
    ASSERT_EQ (world.alerts.size(), 1u);
    EXPECT_EQ (world.alerts[0].title, "Impulse Response Not Exported");
}

TEST_F (FilesTest, AFailureInsideADialogOrMenuCallbackBecomesItsAlert)
{
    // A callback that throws, left alone, would go through JUCE's message loop into the host.
    const auto refusedFile = folder.getChildFile ("missing.spectrum");
    const auto plain = folder.getChildFile ("plain");
    ASSERT_TRUE (plain.replaceWithText ("x"));

    struct Case
    {
        const char* why;
        std::function<void()> act;
        const char* title;
        const char* reason;
    };

    // failNextDialog makes the next dialog fail to be made, with bad_alloc in the message.
    // failNextAlert makes the next alert fail for want of a window. In every case the call must
    // not throw, and exactly one alert must be recorded, with the action's title and the reason in
    // its message.
    const Case cases[] = {
        { "\"Load Spectrum\" whose dialog cannot be made",
          [&] { world.failNextDialog = true; chooseFromMenu (e.targetButton, 1); }, "Spectrum Not Loaded", "bad_alloc" },
        { "\"Save Spectrum\" whose dialog cannot be made",
          [&] { world.failNextDialog = true; chooseFromMenu (e.sourceButton, 2); }, "Spectrum Not Saved", "bad_alloc" },
        { "\"EXPORT\" whose dialog cannot be made",
          [&] { world.failNextDialog = true; e.exportButton.onClick(); }, "Impulse Response Not Exported", "bad_alloc" },
        { "a load dialog closing on a refused file whose alert cannot be shown",
          [&] { chooseFromMenu (e.targetButton, 1); world.failNextAlert = true; world.choose (refusedFile); },
          "Spectrum Not Loaded", "no window for the alert" },
        { "a save dialog closing on nothing to save whose alert cannot be shown",
          [&] { chooseFromMenu (e.targetButton, 2); world.failNextAlert = true; world.choose (refusedFile); },
          "Spectrum Not Saved", "no window for the alert" },
        { "an export dialog closing on an unwritable file whose alert cannot be shown",
          [&] { e.exportButton.onClick(); world.failNextAlert = true; world.choose (plain.getChildFile ("response.wav")); },
          "Impulse Response Not Exported", "no window for the alert" },
    };

    for (const auto& c : cases)
    {
        // Cleared for each case, so the count covers only this case's alerts.
        world.alerts.clear();
        EXPECT_NO_THROW (c.act()) << c.why;
        ASSERT_EQ (world.alerts.size(), 1u) << c.why;
        EXPECT_EQ (world.alerts[0].title, c.title) << c.why;
        EXPECT_TRUE (world.alerts[0].message.contains (c.reason)) << c.why << ": " << world.alerts[0].message;
    }
}
