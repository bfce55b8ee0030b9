#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fftconvolver
{
// A power-of-two ring of samples addressed by the absolute sample position in
// the stream, so that writers and readers of different block sizes agree on
// where a sample lives without sharing a cursor.
class SampleRing
{
public:
    // Allocates at least minimumSize zeroed samples.
    void allocate (size_t minimumSize)
    {
        size_t size = 1;

        while (size < minimumSize)
            size *= 2;

        samples.assign (size, 0.0f);
    }

    float& operator[] (uint64_t position)   { return samples[index (position)]; }

    // Calls fn (pointer, offset, count) for the contiguous pieces of the
    // positions [position, position + count), offset counting from position.
    template <typename Fn>
    void forEachSpan (uint64_t position, size_t count, Fn&& fn)
    {
        size_t offset = 0;

        while (offset < count)
        {
            const auto start = index (position + offset);
            const auto span = std::min (count - offset, samples.size() - start);
            fn (samples.data() + start, offset, span);
            offset += span;
        }
    }

private:
    size_t index (uint64_t position) const  { return (size_t) (position & (samples.size() - 1)); }

    std::vector<float> samples;
};
} // namespace fftconvolver
