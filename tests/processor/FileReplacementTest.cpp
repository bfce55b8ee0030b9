// A file replaced whole ends as a plain save would leave it: a symbolic link
// stays a link to the file it names, the permission bits stay, a long name is
// no obstacle; a file that may not be written is refused and stays exactly as it
// was. No temporary file remains beside it either way.
#include "processor/FileReplacement.h"
#include "support/FileFailures.h"
#include "support/ScopedHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Owners other than the running user, given by number; only root can hand files to them, hence the
// skip below.
constexpr uid_t someoneElse = 54321;
constexpr uid_t sharedFolderOwner = 54322;

// The content is written first, then mode and owner are set, so the mode holds whatever the umask
// is.
juce::File madeFile (const juce::File& file, mode_t mode, uid_t owner = getuid())
{
    file.replaceWithText ("the old file");
    chmod (file.getFullPathName().toRawUTF8(), mode);
    // lchown never follows a link; a group of -1 leaves the group as it is.
    lchown (file.getFullPathName().toRawUTF8(), owner, (gid_t) -1);
    return file;
}

juce::File madeLink (const juce::File& link, const char* target)
{
    // The target is relative, resolved from the link's own folder, and may name a file that does
    // not exist yet.
    symlink (target, link.getFullPathName().toRawUTF8());
    return link;
}

// One row: kind labels the trace of every check made for it.
struct Target
{
    const char* kind;
    juce::File (*make) (const juce::File& folder); // while privileged; returns the path saved to
    const char* refusal;                            // the reason given, or nullptr: the save goes through
};

const Target targets[] = {
    { "a plain file",
      [] (const juce::File& f) { return madeFile (f.getChildFile ("plain.file"), 0644); }, nullptr },
    { "a private file",
      [] (const juce::File& f) { return madeFile (f.getChildFile ("private.file"), 0600); }, nullptr },
    { "a symbolic link to a file in another folder",
      [] (const juce::File& f)
      {
          f.getChildFile ("elsewhere").createDirectory();
          madeFile (f.getChildFile ("elsewhere/named.file"), 0640);
          return madeLink (f.getChildFile ("link.file"), "elsewhere/named.file");
      },
      nullptr },
    { "a symbolic link to a file not made yet",
      [] (const juce::File& f) { return madeLink (f.getChildFile ("link.file"), "new.file"); }, nullptr },
    { "a name of 250 bytes (the limit is 255)",
      [] (const juce::File& f) { return f.getChildFile (juce::String::repeatedString ("n", 246) + ".wav"); }, nullptr },
    { "a FIFO that no one reads",
      [] (const juce::File& f)
      {
          // Opening it to write would wait for a reader; the row expects a regular file in its
          // place after the save.
          const auto fifo = f.getChildFile ("fifo.file");
          mkfifo (fifo.getFullPathName().toRawUTF8(), 0644);
          return fifo;
      },
      nullptr },
    { "a read-only file",
      [] (const juce::File& f) { return madeFile (f.getChildFile ("read-only.file"), 0444); },
      "Permission denied" },
    { "another user's file in our folder",
      [] (const juce::File& f) { return madeFile (f.getChildFile ("theirs.file"), 0644, someoneElse); },
      "Permission denied" },
    { "a symbolic link to a read-only file",
      [] (const juce::File& f)
      {
          madeFile (f.getChildFile ("read-only.file"), 0444);
          return madeLink (f.getChildFile ("link.file"), "read-only.file");
      },
      "Permission denied" },
    // Anyone may write the file, but only its owner or the folder's may rename over it.
    { "another user's file in someone's sticky shared folder",
      [] (const juce::File& f)
      {
          const auto shared = f.getChildFile ("shared");
          shared.createDirectory();
          // Sticky and writable by all, owned by a third id, so the running user owns neither the
          // folder nor the file.
          chmod (shared.getFullPathName().toRawUTF8(), 01777);
          chown (shared.getFullPathName().toRawUTF8(), sharedFolderOwner, (gid_t) -1);
          return madeFile (shared.getChildFile ("theirs.file"), 0666, someoneElse);
      },
      "Operation not permitted" },
    { "a file in a missing folder",
      [] (const juce::File& f) { return f.getChildFile ("missing/new.file"); }, "No such file or directory" },
};

// stat follows links, so a link reports the file it names; empty when nothing is there.
std::optional<struct stat> statusOf (const juce::File& file)
{
    struct stat status {};

    if (stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return std::nullopt;

    return status;
}

// A FIFO is not read: that would wait for a writer.
juce::String contentOf (const juce::File& file)
{
    const auto status = statusOf (file);
    // Missing or non-regular files read as an empty string.
    return status && S_ISREG (status->st_mode) ? file.loadFileAsString() : juce::String();
}

std::set<juce::String> everythingIn (const juce::File& folder)
{
    std::set<juce::String> names;

    // Recursive, listing each link by its own name without following it.
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                juce::File::FollowSymlinks::no))
        names.insert (f.getRelativePathFrom (folder));

    return names;
}

// Keeps the set-id, sticky and rwx bits, dropping the file type.
mode_t permissionBits (const struct stat& status) { return status.st_mode & 07777; }

mode_t defaultPermissionBits()
{
    // The umask can only be read by setting it, so it is put back at once; a umask of 022 gives
    // 0644.
    const auto mask = umask (0);
    umask (mask);
    return 0666 & ~mask;
}


// One save to the target; a failed assertion ends only this row.
void checkSaveTo (const Target& target)
{
    SCOPED_TRACE (target.kind);
    const juce::String newContent ("the new content");
    // Made for each call, so rows reusing names like link.file do not meet.
    const ScopedHome home;
    const auto folder = home.path().getChildFile ("out");
    ASSERT_TRUE (folder.createDirectory());

    const auto path = target.make (folder);
    const bool wasLink = path.isSymbolicLink();
    // For a link, content and status are checked on the file it names, even if that file does not
    // exist yet.
    const auto holder = wasLink ? path.getLinkedTarget() : path; // the file the content goes to
    const auto before = statusOf (holder);
    const auto oldContent = contentOf (holder);
    // Taken before the save: afterwards only the holder's name may be new.
    auto expectedNames = everythingIn (folder);

    juce::Result result = juce::Result::ok();
    {
        // Scoped to the save alone; setup and checks run outside it.
        const ScopedPermissionChecks evenForRoot;
        result = replaceFileWhole (path, newContent.toRawUTF8(), newContent.getNumBytesAsUTF8());
    }

    const auto after = statusOf (holder);
    // A link stays a link and a plain path never becomes one.
    EXPECT_EQ (path.isSymbolicLink(), wasLink);

    if (target.refusal == nullptr)
    {
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        ASSERT_TRUE (after);
        EXPECT_TRUE (S_ISREG (after->st_mode));
        EXPECT_EQ (contentOf (holder), newContent);
        // A file made new gets the mode a plain creation would give under the current umask.
        EXPECT_EQ (permissionBits (*after), before ? permissionBits (*before) : defaultPermissionBits());
        // For the link to new.file, this adds new.file.
        expectedNames.insert (holder.getRelativePathFrom (folder));
    }
    else
    {
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (target.refusal)) << result.getErrorMessage();
        // ASSERT, since the checks below dereference after whenever before is set.
        ASSERT_EQ (after.has_value(), before.has_value());

        if (before)
        {
            EXPECT_EQ (contentOf (holder), oldContent);
            EXPECT_EQ (permissionBits (*after), permissionBits (*before));
            EXPECT_EQ (after->st_uid, before->st_uid);
            // Same inode: the file was left in place, not swapped for an equal copy.
            EXPECT_EQ (after->st_ino, before->st_ino);
        }
    }

    // The whole tree's names must match, so any leftover temporary file shows.
    EXPECT_EQ (everythingIn (folder), expectedNames) << "no temporary file stays";
}
} // namespace

TEST (FileReplacement, EndsAsAPlainSaveWouldForEachKindOfTarget)
{
    // Giving files to other ids needs root.
    if (getuid() != 0)
        GTEST_SKIP() << "making another user's files needs root";

    // A failed ASSERT returns from checkSaveTo only, so the later rows still run.
    for (const auto& target : targets)
        checkSaveTo (target);
}
