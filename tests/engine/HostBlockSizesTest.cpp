#include "engine/HostBlockSizes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Feeds the blocks in order; the hint after each, and whether any call reported a change.
struct Observed
{
    size_t hint;
    bool changed;
};

Observed feed (HostBlockSizes& sizes, const std::vector<int>& blocks, size_t times = 1)
{
    bool changed = false;

    for (size_t t = 0; t < times; ++t)
        for (auto n : blocks)
            changed = sizes.observe (n) || changed;

    return { sizes.callSizeHint(), changed };
}

TEST (HostBlockSizes, AlignmentOfTheBlocksTheConvolversGet)
{
    struct Case
    {
        int block;
        size_t hint;
        const char* why;
    };

    const Case cases[] {
        { 512, 512, "a power of two" },
        { 1536, 512, "three blocks of 512" },
        { 64, 64, "the smallest worth a plan of its own" },
        { 480, 0, "a 10 ms buffer at 48 kHz: multiples of 32 only" },
        { 441, 0, "odd" },
        { 8192, HostBlockSizes::maximumAlignment, "capped" },
        { 20000, 0, "the longest block the engine passes whole: multiples of 32" },
        { 32768, 0, "longer blocks go in pieces of 20000" },
    };

    for (const auto& c : cases)
    {
        HostBlockSizes announced, seen;
        announced.prepare (c.block);
        EXPECT_EQ (announced.callSizeHint(), c.hint) << c.why;
        EXPECT_EQ (feed (seen, { c.block }, 32).hint, c.hint) << c.why; // nothing announced: the first window counts
    }
}

TEST (HostBlockSizes, SmallerAlignmentAtOnceLargerOnlyOnceItHolds)
{
    HostBlockSizes sizes;
    EXPECT_TRUE (sizes.prepare (1024));
    EXPECT_FALSE (sizes.prepare (1024));

    // Announced 1024, sends 256: corrected at the end of the first window.
    EXPECT_FALSE (feed (sizes, { 256 }, 31).changed);
    EXPECT_TRUE (feed (sizes, { 256 }).changed);
    EXPECT_EQ (sizes.callSizeHint(), 256u);

    // Empty blocks count for nothing.
    EXPECT_FALSE (feed (sizes, { 0, 256 }, 64).changed);

    // A buffer split now and then is cheaper to take cut than new convolvers...
    auto windowWithCuts = [] (size_t cut)
    {
        std::vector<int> blocks (32, 256);
        std::fill_n (blocks.begin(), cut, 137);
        return blocks;
    };

    EXPECT_FALSE (feed (sizes, windowWithCuts (3), 3).changed);
    EXPECT_EQ (sizes.callSizeHint(), 256u);

    // ...but four in a window are not: the plan follows at the window's end.
    EXPECT_TRUE (feed (sizes, windowWithCuts (4)).changed);
    EXPECT_EQ (sizes.callSizeHint(), 0u);

    // Back to whole buffers: four clean windows before the plan rises again.
    EXPECT_FALSE (feed (sizes, { 256 }, 4 * 32 - 1).changed);
    EXPECT_TRUE (feed (sizes, { 256 }).changed);
    EXPECT_EQ (sizes.callSizeHint(), 256u);
}

TEST (HostBlockSizes, PrepareRestartsTheWindow)
{
    HostBlockSizes sizes;
    sizes.prepare (512);
    feed (sizes, { 128 }, 20);
    EXPECT_TRUE (sizes.prepare (2048));
    EXPECT_EQ (feed (sizes, { 128 }, 31).hint, 2048u);
    EXPECT_EQ (feed (sizes, { 128 }).hint, 128u);

    EXPECT_TRUE (sizes.prepare (0)); // no announcement: unknown until a window is seen
    EXPECT_EQ (sizes.callSizeHint(), 0u);
}

// Between blocks too short or unaligned to plan for, the plan stays as it is:
// no new convolvers.
TEST (HostBlockSizes, NoChangeBelowTheSmallestPlan)
{
    HostBlockSizes sizes;
    EXPECT_FALSE (sizes.prepare (32));
    EXPECT_FALSE (feed (sizes, { 441, 17, 1, 480, 63 }, 64).changed);
    EXPECT_EQ (sizes.callSizeHint(), 0u);
}
} // namespace
