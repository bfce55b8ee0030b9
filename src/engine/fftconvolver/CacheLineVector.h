#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace fftconvolver
{
// An allocator whose blocks start on a cache line, so that a SIMD load of up to
// cacheLineBytes at an aligned offset never straddles two lines (which costs
// two loads).
template <typename T>
struct CacheLineAllocator
{
    static constexpr size_t cacheLineBytes = 64;

    using value_type = T;

    CacheLineAllocator() = default;

    template <typename U>
    CacheLineAllocator (const CacheLineAllocator<U>&) noexcept {}

    T* allocate (size_t n)
    {
        return static_cast<T*> (::operator new (n * sizeof (T), std::align_val_t { cacheLineBytes }));
    }

    void deallocate (T* p, size_t) noexcept
    {
        ::operator delete (p, std::align_val_t { cacheLineBytes });
    }

    template <typename U>
    bool operator== (const CacheLineAllocator<U>&) const noexcept { return true; }

    template <typename U>
    bool operator!= (const CacheLineAllocator<U>&) const noexcept { return false; }
};

template <typename T>
using CacheLineVector = std::vector<T, CacheLineAllocator<T>>;
} // namespace fftconvolver
