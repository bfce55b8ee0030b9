#pragma once

#include <juce_core/juce_core.h>

// Reads a file that the user named, which may be anything with a name. Only a
// regular file is read: a FIFO, a device or a socket is refused without waiting
// for it (the file is opened without blocking and its type checked on the open
// file, so one swapped in after a first look is refused too). No more than
// largestBytes + 1 bytes are ever read, whatever the file's length says or
// becomes while it is read: a file that holds more is refused as too large.
//
// Any thread.
struct FileReading
{
    enum class Outcome { read, folder, notRegularFile, tooLarge, failed };

    Outcome outcome = Outcome::failed;
    juce::MemoryBlock bytes; // the whole file, when read
    juce::String error;      // the system's reason, when failed
};

FileReading readRegularFile (const juce::File& file, size_t largestBytes);
