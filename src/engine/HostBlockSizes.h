#pragma once

#include "engine/fftconvolver/FFTConvolver.h"

#include <atomic>
#include <cstddef>

// Learns how the host cuts its audio into blocks, so that the worker can plan
// each new convolver for it (FFTConvolver::setCallSizeHint).
//
// A convolver's plan depends only on the alignment of the calls: the largest
// power of two that divides every block's length (up to maximumAlignment), and
// only once it reaches the convolver's minimumCallBlockSize; a change below that
// asks for no new convolvers.
// prepareToPlay's maximum block size gives the first guess; the blocks the
// audio thread then sees correct it, a window of 32 non-empty blocks at a time.
// A smaller alignment than the current one takes effect at the end of a window
// in which at least 4 blocks had it, since the current plan cuts those blocks
// and a cut block costs about two whole ones; fewer cost less than new
// convolvers. A larger alignment takes effect only once it has held for 4
// windows in a row. So a host that splits a block now and then keeps its plan,
// and none has its convolvers rebuilt back and forth.
//
// Threads: `prepare` on the message thread (prepareToPlay), `observe` on the
// audio thread, `callSizeHint` on the worker. The window's counts belong to the
// audio thread; what the others share with it is atomic.
class HostBlockSizes
{
public:
    static constexpr size_t maximumAlignment = 4096;

    // Message thread: the host's announced maximum block size. Restarts the
    // learning; true when the hint changed.
    bool prepare (int maximumBlockSize) noexcept;

    // Audio thread, every block: allocates nothing, takes no lock. True when the hint changed.
    bool observe (int numSamples) noexcept;

    // What the worker passes to FFTConvolver::setCallSizeHint: the alignment of
    // the host's blocks, or 0 while unknown or too small to plan for.
    size_t callSizeHint() const noexcept  { return hintFor (alignment.load()); }

private:
    static constexpr int windowLength = 32;
    static constexpr int windowsToRise = 4;
    static constexpr int cutBlocksToFall = 4;

    static size_t hintFor (size_t blocksAlignment) noexcept
    {
        return blocksAlignment >= fftconvolver::FFTConvolver::minimumCallBlockSize ? blocksAlignment : 0;
    }

    bool publish (size_t newAlignment) noexcept  { return hintFor (alignment.exchange (newAlignment)) != hintFor (newAlignment); }

    std::atomic<size_t> alignment { 0 };            // 0 until known; prepare and observe write, the worker reads
    std::atomic<bool> restartRequested { false };   // prepare sets; observe clears

    int windowBlocks = 0;                           // audio thread, as all below
    size_t windowAlignment = maximumAlignment;
    int cutBlocks = 0;                              // blocks of the window that the current plan cuts
    int risingWindows = 0;
    size_t risingAlignment = maximumAlignment;
};
