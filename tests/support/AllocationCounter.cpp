/*
 * Replaces every global operator new and delete form in the binary with versions that count, on
 * the thread that armed a ScopedAllocationCounter, each allocation attempt and each release of a
 * non-null pointer. Construction zeroes both thread-local counts before arming and destruction
 * only disarms, so the counts stay readable afterwards until the next counter resets them.
 * Throwing forms wrap the nothrow path and raise bad_alloc on null.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Per thread: only the thread that armed the counter is watched.
thread_local bool armed = false;
// Left as they are on disarm, so a test can read them after the counter's scope.
thread_local size_t allocationCount = 0;
thread_local size_t deallocationCount = 0;

void* allocate (std::size_t size, std::size_t alignment)
{
    // Counted before the size check, so an allocation that fails is still counted.
    if (armed)
        ++allocationCount;

    // new(0) must return a distinct non-null pointer, while malloc(0) may return null, which would
    // throw below.
    if (size == 0)
        size = 1;

    void* p = nullptr;

#if defined(_WIN32)
    // Memory from _aligned_malloc must go back through _aligned_free, so every size and alignment
    // uses it here.
    p = _aligned_malloc (size, alignment);
#else
    // malloc already meets any alignment up to max_align_t; larger ones need posix_memalign, whose
    // memory std::free also releases, so release needs no alignment.
    if (alignment <= alignof (std::max_align_t))
        p = std::malloc (size);
    else if (posix_memalign (&p, alignment, size) != 0)
        p = nullptr;
#endif

    return p;
}

void release (void* p) noexcept
{
    // Deleting null is a no-op and is not counted, keeping the deallocation count to real blocks.
    if (p == nullptr)
        return;

    if (armed)
        ++deallocationCount;

#if defined(_WIN32)
    _aligned_free (p);
#else
    std::free (p);
#endif
}

void* allocateOrThrow (std::size_t size, std::size_t alignment)
{
    if (auto* p = allocate (size, alignment))
        return p;

    throw std::bad_alloc();
}

constexpr auto defaultAlignment = alignof (std::max_align_t);
} // namespace

namespace testsupport
{
// Counts are cleared before arming, so nothing done by this constructor is counted.
ScopedAllocationCounter::ScopedAllocationCounter()
{
    allocationCount = 0;
    deallocationCount = 0;
    armed = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()  { armed = false; }
size_t ScopedAllocationCounter::allocations() const  { return allocationCount; }
size_t ScopedAllocationCounter::deallocations() const { return deallocationCount; }
} // namespace testsupport

void* operator new (std::size_t size)                                            { return allocateOrThrow (size, defaultAlignment); }
void* operator new[] (std::size_t size)                                          { return allocateOrThrow (size, defaultAlignment); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept            { return allocate (size, defaultAlignment); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept          { return allocate (size, defaultAlignment); }
void* operator new (std::size_t size, std::align_val_t a)                        { return allocateOrThrow (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a)                      { return allocateOrThrow (size, (std::size_t) a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { return allocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) a); }

// Sized, aligned and nothrow deletes ignore their extra arguments, since release frees any block
// the same way.
void operator delete (void* p) noexcept                                          { release (p); }
void operator delete[] (void* p) noexcept                                        { release (p); }
void operator delete (void* p, std::size_t) noexcept                             { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                           { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                   { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept                 { release (p); }
void operator delete (void* p, std::align_val_t) noexcept                        { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                      { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept           { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept         { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
