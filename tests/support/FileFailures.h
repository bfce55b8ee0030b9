#pragma once

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Failures of the file system made on purpose, each undone when it goes out of
// scope. Tests run as root, for whom no permission bit fails, so these work
// below the permission bits.

// A disk that fills up: no file of this process may grow beyond `bytes`. A write
// past the limit fails (short, then with EFBIG) instead of raising SIGXFSZ.
class ScopedFullDisk
{
public:
    explicit ScopedFullDisk (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto tiny = previous;
        tiny.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &tiny);
    }

    ~ScopedFullDisk()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    ScopedFullDisk (const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator= (const ScopedFullDisk&) = delete;

private:
    struct rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

// Permission bits apply to the calling thread even when it runs as root: its
// effective capabilities are emptied (they stay permitted, so they come back at
// the end). Capabilities belong to each thread, so other threads keep theirs.
class ScopedPermissionChecks
{
public:
    ScopedPermissionChecks()
    {
        header.pid = 0;
        saved = syscall (SYS_capget, &header, previous) == 0;

        if (saved)
        {
            __user_cap_data_struct none[2] = { previous[0], previous[1] };
            none[0].effective = none[1].effective = 0;
            syscall (SYS_capset, &header, none);
        }
    }

    ~ScopedPermissionChecks()
    {
        if (saved)
            syscall (SYS_capset, &header, previous);
    }

    ScopedPermissionChecks (const ScopedPermissionChecks&) = delete;
    ScopedPermissionChecks& operator= (const ScopedPermissionChecks&) = delete;

private:
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct previous[2] {};
    bool saved = false;
};
