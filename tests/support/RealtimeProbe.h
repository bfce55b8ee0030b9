#pragma once

// Counts what the calling thread allocates, frees and locks while a probe is
// alive: the proof that audio-thread code stays real-time safe. Sanitizer builds
// own malloc and the pthread calls themselves, so there the probe counts nothing
// and `available()` is false.
namespace realtime
{
struct Counts
{
    int allocations = 0;
    int frees = 0;
    int locks = 0;
};

bool available();

class ScopedProbe
{
public:
    ScopedProbe();
    ~ScopedProbe();

    const Counts& counts() const noexcept { return current; }

    ScopedProbe (const ScopedProbe&) = delete;
    ScopedProbe& operator= (const ScopedProbe&) = delete;

private:
    Counts current;
    Counts* previous = nullptr;
};
} // namespace realtime
