/*
 * Learns the alignment of the host's blocks, the largest power of two dividing every convolver
 * call, seeded by prepare and corrected by observe. observe tracks, per 32-block window, the
 * smallest alignment seen and how many blocks the current alignment cuts. It then lowers the
 * alignment or raises it after repeated windows. publish reports only changes the worker's hint
 * would see.
 */
#include "engine/HostBlockSizes.h"

#include "engine/EngineConstants.h"

#include <algorithm>

namespace
{
// The largest power of two that divides every call the convolvers get for a
// block of n samples: the engine hands them longer blocks in pieces of scratchSize.
size_t alignmentOf (int n)
{
    // v & (~v + 1) keeps only the lowest set bit: 96 gives 32.
    auto lowestBit = [] (size_t v) { return v & (~v + 1); };
    auto alignment = lowestBit ((size_t) n);

    // Longer blocks arrive in scratchSize pieces, so 20000's alignment (32) bounds them too: 40960
    // gives 32, not 8192.
    if (n > engine::scratchSize)
        alignment = std::min (alignment, lowestBit ((size_t) engine::scratchSize));

    return std::min (alignment, HostBlockSizes::maximumAlignment);
}
} // namespace

bool HostBlockSizes::prepare (int maximumBlockSize) noexcept
{
    restartRequested.store (true);
    return publish (maximumBlockSize > 0 ? alignmentOf (maximumBlockSize) : 0);
}

bool HostBlockSizes::observe (int numSamples) noexcept
{
    // prepare only raises the flag; the window counters are reset here because they belong to the
    // audio thread.
    if (restartRequested.exchange (false))
    {
        windowBlocks = 0;
        windowAlignment = maximumAlignment;
        cutBlocks = 0;
        risingWindows = 0;
    }

    if (numSamples <= 0)
        return false;

    const auto current = alignment.load();
    const auto blockAlignment = alignmentOf (numSamples);
    windowAlignment = std::min (windowAlignment, blockAlignment);
    cutBlocks += blockAlignment < current ? 1 : 0;

    if (++windowBlocks < windowLength)
        return false;

    const auto seen = windowAlignment;
    const auto cut = cutBlocks;
    windowBlocks = 0;
    windowAlignment = maximumAlignment;
    cutBlocks = 0;

    if (seen == current)
    {
        risingWindows = 0;
        return false;
    }

    // An unknown alignment (0) takes whatever was seen at once; a drop otherwise needs enough cut
    // blocks.
    if (current == 0 || seen < current)
    {
        risingWindows = 0;
        return (current == 0 || cut >= cutBlocksToFall) && publish (seen);
    }

    // The smallest alignment across consecutive rising windows, so the rise goes only as far as
    // all of them held.
    risingAlignment = risingWindows == 0 ? seen : std::min (risingAlignment, seen);

    if (++risingWindows < windowsToRise)
        return false;

    risingWindows = 0;
    return publish (risingAlignment);
}
