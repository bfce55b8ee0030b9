#pragma once

#include "engine/EngineConstants.h"

#include <array>
#include <atomic>

// Hands complete analysis frames from the audio thread to the worker without
// either side waiting: a triple buffer. The audio thread always owns one buffer
// to fill, the worker owns one to analyse, and the third sits in between holding
// the newest complete frame. A frame published before the worker took the
// previous one replaces it: frames are dropped, never queued.
//
// Audio thread: frameToFill, publish. Worker: takeNewest. Any thread: isFrameReady.
class FrameHandOver
{
public:
    using Frame = std::array<float, engine::frameSize>;

    FrameHandOver() noexcept
    {
        for (auto& frame : frames)
            frame.fill (0.0f);
    }

    // Audio thread: the buffer to copy the next complete frame into.
    Frame& frameToFill() noexcept { return frames[(size_t) fillIndex]; }

    // Audio thread: makes the filled buffer the newest frame.
    void publish() noexcept
    {
        const auto previous = between.exchange (fillIndex | readyBit, std::memory_order_acq_rel);
        fillIndex = previous & indexMask;
    }

    bool isFrameReady() const noexcept
    {
        return (between.load (std::memory_order_acquire) & readyBit) != 0;
    }

    // Worker: the newest complete frame, or nullptr when none arrived since the
    // last take. The worker may work on it in place until its next take.
    Frame* takeNewest() noexcept
    {
        if (! isFrameReady())
            return nullptr;

        const auto previous = between.exchange (takenIndex, std::memory_order_acq_rel);
        takenIndex = previous & indexMask;
        return &frames[(size_t) takenIndex];
    }

private:
    static constexpr int readyBit = 4;
    static constexpr int indexMask = 3;

    std::array<Frame, 3> frames;
    int fillIndex = 0;                 // audio thread alone
    std::atomic<int> between { 1 };    // index of the middle buffer, plus readyBit when unread
    int takenIndex = 2;                // worker alone
};
