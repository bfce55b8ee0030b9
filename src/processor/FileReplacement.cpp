#include "processor/FileReplacement.h"

namespace
{
juce::Result failedWith (const juce::Result& status, const char* otherwise)
{
    return status.failed() ? status : juce::Result::fail (otherwise);
}
} // namespace

juce::Result replaceFileWhole (const juce::File& file, const void* data, size_t size)
{
    if (file.isDirectory())
        return juce::Result::fail ("a folder has that name");

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile(), 0);

        if (! out.openedOk())
            return failedWith (out.getStatus(), "the file could not be created");

        if (size > 0 && ! out.write (data, size))
            return failedWith (out.getStatus(), "not every byte could be written; the disk may be full");

        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("the new file could not take the old one's place");

    return juce::Result::ok();
}
