#pragma once

#include <cstddef>

namespace testsupport
{
// Counts the global operator new and operator delete calls that the current
// thread makes while an instance is alive (the test binary replaces both).
// Allocations by other threads, and by malloc directly, are not counted.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    size_t allocations() const;
    size_t deallocations() const;
};
} // namespace testsupport
