#include "engine/AnalysisWindow.h"

#include <gtest/gtest.h>

#include <cmath>

// Each cosine must be the exactly rounded float whatever computes its double:
// a library or constant folding that is off by a few ulps in double rounds to
// the same float, so every compiler gives the same window.
TEST (AnalysisWindow, SameBitsWhateverComputesTheCosines)
{
    const auto& w = analysisWindow();

    for (int i = 0; i < engine::frameSize; ++i)
    {
        float cosines[2];

        for (const auto k : { 1, 2 })
        {
            const auto a = (float) ((double) i * (k == 1 ? 6.283185307179586 : 12.566370614359172) / 8191.0);
            const auto exact = cosl ((long double) a);
            const auto rounded = (float) exact;

            ASSERT_EQ ((float) (double) (exact * (1.0L + 1.0e-15L)), rounded) << "sample " << i;
            ASSERT_EQ ((float) (double) (exact * (1.0L - 1.0e-15L)), rounded) << "sample " << i;
            cosines[k - 1] = rounded;
        }

        ASSERT_EQ (w[(size_t) i], (float) (0.54 - 0.46 * (double) cosines[0] + 0.08 * (double) cosines[1])) << "sample " << i;
    }

    EXPECT_NEAR (w[0], 0.16f, 1.0e-7f);
    EXPECT_NEAR (w[8191], 0.16f, 1.0e-7f);
    EXPECT_NEAR (w[4096], 1.08f, 1.0e-6f);
}
