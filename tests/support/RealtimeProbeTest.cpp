#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

// The probe itself must see what it claims to catch, or its silence proves nothing.
TEST (RealtimeProbe, SeesAllocationsFreesAndLocks)
{
    if (! realtime::available())
        GTEST_SKIP() << "sanitizer builds own malloc and the pthread calls";

    std::mutex mutex;
    realtime::ScopedProbe probe;
    {
        auto p = std::make_unique<int> (3);
        const std::lock_guard<std::mutex> lock (mutex);
    }
    EXPECT_EQ (probe.counts().allocations, 1);
    EXPECT_EQ (probe.counts().frees, 1);
    EXPECT_EQ (probe.counts().locks, 1);
}
