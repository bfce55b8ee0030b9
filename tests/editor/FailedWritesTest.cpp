// A save or an export that cannot be completed is reported and leaves whatever
// file was there exactly as it was: no half-written WAV, no truncated spectrum.
#include "editor/ImpulseResponseExport.h"
#include "editor/SpectrumFile.h"
#include "support/FileFailures.h"
#include "support/ScopedHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A writer paired with the alert title expected when it fails. write returns an alert on failure
// and nothing on success.
struct Writer
{
    const char* name;
    const char* alertTitle;
    std::function<std::optional<FileAlert> (const juce::File&)> write;
};

const Writer writers[] = {
    { "spectrum", "Spectrum Not Saved",
      [] (const juce::File& f) { return writeSpectrumFile (f, 48000, std::vector<float> (8192, 0.5f)); } },
    { "impulse response", "Impulse Response Not Exported",
      [] (const juce::File& f) { return exportImpulseResponse (f, { std::vector<float> (8192, 0.25f), 48000 }); } },
};

// One way to make a write fail. attempt sets up the condition, runs the writer and undoes whatever
// would otherwise stay behind.
struct Failure
{
    const char* why;
    std::function<std::optional<FileAlert> (const Writer&, const juce::File&)> attempt;
};

const Failure failures[] = {
    { "the disk fills up during the write",
      [] (const Writer& w, const juce::File& f) { const ScopedFullDisk full (1000); return w.write (f); } },
    { "the folder may not be written to",
      [] (const Writer& w, const juce::File& f)
      {
          // The folder is made writable again before returning, so the later checks that list and
          // read it run on an ordinary folder.
          f.getParentDirectory().setReadOnly (true);
          std::optional<FileAlert> alert;
          {
              const ScopedPermissionChecks evenForRoot;
              alert = w.write (f);
          }
          f.getParentDirectory().setReadOnly (false);
          return alert;
      } },
    { "the file is read-only",
      [] (const Writer& w, const juce::File& f)
      {
          // Only the file is read-only here; its folder stays writable, so a write could still
          // create other files beside it.
          f.setReadOnly (true);
          const ScopedPermissionChecks evenForRoot;
          return w.write (f);
      } },
};

// Files and folders one level deep, without following links, so any temporary file left beside the
// target is counted.
juce::Array<juce::File> filesIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no);
}
} // namespace

// Each writer meets each failure, six combinations, each in its own scratch home. The old file
// holds 3000 repeats of a 13-character phrase, 39000 characters.
TEST (FailedWrites, LeaveTheOldFileWholeAndAreReported)
{
    for (const auto& writer : writers)
    {
        for (const auto& failure : failures)
        {
            const ScopedHome home;
            const auto folder = home.path().getChildFile ("out");
            ASSERT_TRUE (folder.createDirectory());
            const auto path = folder.getChildFile ("old.file");
            const auto oldContent = juce::String::repeatedString ("the old file ", 3000);
            ASSERT_TRUE (path.replaceWithText (oldContent));

            const auto alert = failure.attempt (writer, path);

            ASSERT_TRUE (alert) << writer.name << ", " << failure.why;
            EXPECT_EQ (alert->title, writer.alertTitle);
            // The message must quote the full path and follow it with a reason.
            EXPECT_TRUE (alert->message.contains ("could not be written to \"" + path.getFullPathName() + "\": "))
                << alert->message;
            EXPECT_TRUE (alert->message.endsWith ("Any file that was there before is unchanged."));
            EXPECT_EQ (path.loadFileAsString(), oldContent) << writer.name << ", " << failure.why;
            // One entry means only old.file is left.
            EXPECT_EQ (filesIn (folder).size(), 1) << writer.name << ", " << failure.why << ": no temporary file stays";
        }
    }
}

TEST (FailedWrites, AFolderThatCannotExistIsReported)
{
    for (const auto& writer : writers)
    {
        const ScopedHome home;
        const auto plainFile = home.path().getChildFile ("plain");
        ASSERT_TRUE (plainFile.replaceWithText ("a file, not a folder"));

        // The parent path is an ordinary file, so no folder can be made there, and the write must
        // report this and leave only "plain" in the home.
        const auto alert = writer.write (plainFile.getChildFile ("new.file"));

        ASSERT_TRUE (alert) << writer.name;
        EXPECT_EQ (alert->title, writer.alertTitle);
        EXPECT_EQ (filesIn (home.path()).size(), 1) << writer.name;

        // A folder where the file should go is not replaced either.
        const auto folder = home.path().getChildFile ("folder.file");
        ASSERT_TRUE (folder.createDirectory());
        // A directory at the target path yields an alert, and the directory is still there
        // afterwards.
        EXPECT_TRUE (writer.write (folder)) << writer.name;
        EXPECT_TRUE (folder.isDirectory());
    }
}
