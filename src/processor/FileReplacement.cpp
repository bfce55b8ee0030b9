#include "processor/FileReplacement.h"

namespace
{
// Short, so that it fits wherever the target's name does (a name may be 255 bytes long).
juce::String temporaryName (juce::Random& random)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    juce::String name (".varnelle-");

    for (int i = 0; i < 6; ++i)
        name << letters[random.nextInt ((int) sizeof (letters) - 1)];

    return name;
}
} // namespace

#if JUCE_WINDOWS

// ReplaceFile (behind replaceFileIn) keeps the old file's attributes, owner and
// access rules. It is tried once: a refusal is reported at once.
juce::Result replaceFileWhole (const juce::File& file, const void* data, size_t size)
{
    if (file.isDirectory())
        return juce::Result::fail ("a folder has that name");

    juce::Random random;
    const juce::TemporaryFile temporary (file, file.getSiblingFile (temporaryName (random)).getNonexistentSibling (false));

    {
        juce::FileOutputStream out (temporary.getFile(), 0);

        if (! out.openedOk())
            return out.getStatus().failed() ? out.getStatus() : juce::Result::fail ("the file could not be created");

        if (size > 0 && ! out.write (data, size))
            return out.getStatus().failed() ? out.getStatus() : juce::Result::fail ("not every byte could be written");

        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (! temporary.getFile().replaceFileIn (file))
        return juce::Result::fail ("the new file could not take the old one's place");

    return juce::Result::ok();
}

#else

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// As deep as the kernel itself follows links before it gives up.
constexpr int maxLinksFollowed = 40;
constexpr int maxTemporaryNamesTried = 100;

juce::Result systemFailure (const char* what)
{
    return juce::Result::fail (juce::String (what) + " (" + juce::String (std::strerror (errno)) + ")");
}

std::string folderOf (const std::string& path)
{
    const auto slash = path.rfind ('/');
    return slash == 0 ? "/" : path.substr (0, slash);
}

// The file a plain save to `path` writes: the one its symbolic links name, as far
// as they go (a link to a file not made yet names the file to make). Empty when a
// link cannot be read, with errno saying why.
std::string fileNamedBy (std::string path)
{
    for (int i = 0; i < maxLinksFollowed; ++i)
    {
        struct stat status {};

        if (lstat (path.c_str(), &status) != 0 || ! S_ISLNK (status.st_mode))
            return path;

        std::string linked (PATH_MAX, '\0');
        const auto length = readlink (path.c_str(), linked.data(), linked.size());

        if (length < 0)
            return {};

        linked.resize ((size_t) length);
        path = linked.front() == '/' ? linked : folderOf (path) + "/" + linked;
    }

    errno = ELOOP;
    return {};
}

// A new file in a folder, removed again unless it is renamed over its target.
class TemporaryFileBeside
{
public:
    TemporaryFileBeside() = default;
    TemporaryFileBeside (const TemporaryFileBeside&) = delete;
    TemporaryFileBeside& operator= (const TemporaryFileBeside&) = delete;

    ~TemporaryFileBeside()
    {
        close();

        if (! path.empty())
            unlink (path.c_str());
    }

    // open() rather than mkstemp(): the umask and the folder's default access
    // rules apply to `mode` as they would to a plain save.
    bool create (const std::string& folder, mode_t mode)
    {
        juce::Random random;

        for (int i = 0; i < maxTemporaryNamesTried; ++i)
        {
            path = folder + "/" + temporaryName (random).toStdString();
            fd = open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);

            if (fd >= 0)
                return true;

            if (errno != EEXIST)
                break;
        }

        path.clear();
        return false;
    }

    int descriptor() const noexcept { return fd; }

    bool close()
    {
        const bool closed = fd < 0 || ::close (fd) == 0;
        fd = -1;
        return closed;
    }

    bool renameOver (const std::string& target)
    {
        if (rename (path.c_str(), target.c_str()) != 0)
            return false;

        path.clear();
        return true;
    }

private:
    std::string path;
    int fd = -1;
};

juce::Result writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return written == 0 ? juce::Result::fail ("not every byte could be written")
                                : systemFailure ("not every byte could be written");

        data += written;
        size -= (size_t) written;
    }

    return juce::Result::ok();
}
} // namespace

juce::Result replaceFileWhole (const juce::File& file, const void* data, size_t size)
{
    const auto target = fileNamedBy (file.getFullPathName().toStdString());

    if (target.empty())
        return systemFailure ("the symbolic link could not be followed");

    struct stat old {};
    const bool replacing = stat (target.c_str(), &old) == 0;

    if (replacing && S_ISDIR (old.st_mode))
        return juce::Result::fail ("a folder has that name");

    // The rename needs only the folder: without this, a read-only file or
    // another user's would be replaced (and become ours). AT_EACCESS asks with
    // the thread's own rights, not the real user's.
    if (replacing && faccessat (AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return systemFailure ("the file may not be written to");

    // Created no more open than the old file, then given exactly its bits;
    // a new file gets what the umask and the folder's defaults give.
    TemporaryFileBeside temporary;

    if (! temporary.create (folderOf (target), replacing ? (old.st_mode & 0777) : 0666))
        return systemFailure ("the file could not be created");

    if (replacing && fchmod (temporary.descriptor(), old.st_mode & 07777) != 0)
        return systemFailure ("the file's permissions could not be kept");

    if (auto written = writeAll (temporary.descriptor(), static_cast<const char*> (data), size); written.failed())
        return written;

    if (fsync (temporary.descriptor()) != 0 || ! temporary.close())
        return systemFailure ("the file could not be completed");

    // Once only: a refusal (a sticky folder, say) does not pass with time.
    if (! temporary.renameOver (target))
        return systemFailure ("the new file could not take the old one's place");

    return juce::Result::ok();
}

#endif
