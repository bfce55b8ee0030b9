#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's whole content, or leaves the file exactly as it was.
//
// The bytes go to a temporary file beside the target, are written, synced to
// disk and checked; only then is the temporary renamed over the target. The
// rename is atomic, so the target is always either the old file or the whole new
// one: a full disk, a crash or an unwritable folder never leaves half a file.
// On failure the temporary is removed and the result says why.
//
// Otherwise it ends as a plain save would: a symbolic link stays a link and the
// file it names gets the content; the old file's permission bits stay; a file
// we may not write is refused; the temporary's short name fits wherever the
// target's does. A refusal is reported at once, without retrying. (On Windows,
// ReplaceFile keeps the old file's attributes and access rules.)
//
// Any thread; the caller makes sure no one else writes the same file at once.
juce::Result replaceFileWhole (const juce::File& file, const void* data, size_t size);

inline juce::Result replaceFileWhole (const juce::File& file, const juce::MemoryBlock& content)
{
    return replaceFileWhole (file, content.getData(), content.getSize());
}
