#include "engine/AddWithGain.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (AddWithGain, AddsTheScaledSourceInPlace)
{
    float destination[] = { 1.0f, 2.0f, 3.0f, 4.0f };
    const float source[] = { 10.0f, 20.0f, 30.0f, 40.0f };

    addWithGain (destination, source, 0.5f, 3);

    EXPECT_EQ (destination[0], 6.0f);
    EXPECT_EQ (destination[2], 18.0f);
    EXPECT_EQ (destination[3], 4.0f); // beyond the count

    addWithGain (destination, source, 1.0f, 0);
    addWithGain (destination, source, 1.0f, -5);
    EXPECT_EQ (destination[0], 6.0f);
}

// The product is rounded before the addition. These values tell the two apart:
// fused, the exact product's last 2^-24 survives; rounded first, it does not.
TEST (AddWithGain, NeverFusesTheMultiplyAndTheAdd)
{
    const auto a = 1.0f + std::ldexp (1.0f, -12);
    float destination[] = { -(1.0f + std::ldexp (1.0f, -11)) };
    const float source[] = { a };

    addWithGain (destination, source, a, 1);

    EXPECT_EQ (destination[0], 0.0f);
    EXPECT_NE (std::fma (a, a, -(1.0f + std::ldexp (1.0f, -11))), 0.0f); // what fusing would give
}
