#include "processor/FileReading.h"

#include <algorithm>
#include <vector>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstring>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
constexpr size_t chunkBytes = 64 * 1024;

FileReading outcome (FileReading::Outcome kind) { return { kind, {}, {} }; }
FileReading failure (const juce::String& error) { return { FileReading::Outcome::failed, {}, error }; }

// Reads chunks with readSome (bytes read, 0 at the end, below 0 on an error)
// until the end or until one byte more than largestBytes came. The memory grows
// with what is read, never with what a length promised.
template <typename ReadSome, typename ErrorText>
FileReading readAtMost (size_t largestBytes, ReadSome readSome, ErrorText errorText)
{
    std::vector<char> chunk (chunkBytes);
    juce::MemoryOutputStream bytes;
    size_t total = 0;

    for (;;)
    {
        const auto wanted = std::min (chunkBytes, largestBytes + 1 - total);
        const auto got = readSome (chunk.data(), wanted);

        if (got < 0)
            return failure (errorText());

        if (got == 0)
            break;

        total += (size_t) got;

        if (total > largestBytes)
            return outcome (FileReading::Outcome::tooLarge);

        bytes.write (chunk.data(), (size_t) got);
    }

    return { FileReading::Outcome::read, bytes.getMemoryBlock(), {} };
}

#if ! JUCE_WINDOWS
FileReading::Outcome outcomeForType (mode_t mode)
{
    if (S_ISDIR (mode)) return FileReading::Outcome::folder;
    if (S_ISREG (mode)) return FileReading::Outcome::read;
    return FileReading::Outcome::notRegularFile;
}

juce::String lastError() { return std::strerror (errno); }

class Descriptor
{
public:
    explicit Descriptor (int d) : fd (d) {}
    ~Descriptor() { if (fd >= 0) ::close (fd); }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    const int fd;
};
#endif
} // namespace

FileReading readRegularFile (const juce::File& file, size_t largestBytes)
{
#if ! JUCE_WINDOWS
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info {};

    // A first look without opening anything, so that a device is never opened.
    if (::stat (path, &info) != 0)
        return failure (lastError());

    if (const auto type = outcomeForType (info.st_mode); type != FileReading::Outcome::read)
        return outcome (type);

    // A FIFO without a writer would hold a blocking open for as long as none comes.
    const Descriptor in (::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (in.fd < 0)
        return failure (lastError());

    if (::fstat (in.fd, &info) != 0)
        return failure (lastError());

    if (const auto type = outcomeForType (info.st_mode); type != FileReading::Outcome::read)
        return outcome (type);

    // Only to spare reading what is refused anyway: the file may still grow.
    if ((juce::uint64) info.st_size > largestBytes)
        return outcome (FileReading::Outcome::tooLarge);

    return readAtMost (largestBytes,
                       [&] (char* into, size_t wanted)
                       {
                           for (;;)
                           {
                               const auto got = ::read (in.fd, into, wanted);
                               if (got >= 0 || errno != EINTR)
                                   return (juce::int64) got;
                           }
                       },
                       lastError);
#else
    // Files in a folder on Windows are files or folders: pipes live in a
    // namespace of their own, out of a file dialog's reach.
    if (file.isDirectory())
        return outcome (FileReading::Outcome::folder);

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return failure (in.getStatus().getErrorMessage());

    // Only to spare reading what is refused anyway: the file may still grow.
    if ((juce::uint64) in.getTotalLength() > largestBytes)
        return outcome (FileReading::Outcome::tooLarge);

    return readAtMost (largestBytes,
                       [&] (char* into, size_t wanted)
                       {
                           const auto got = in.read (into, (int) wanted);
                           return in.getStatus().failed() ? (juce::int64) -1 : (juce::int64) got;
                       },
                       [&] { return in.getStatus().getErrorMessage(); });
#endif
}
