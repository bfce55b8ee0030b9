/*
 * Checks that mapParameterValue turns normalised 0 to 1 values into each parameter's range at its
 * ends and midpoint, comparing exactly.
 */
#include "engine/ParameterMapping.h"

#include <gtest/gtest.h>

TEST (ParameterMapping, SingleFloatMappings)
{
    EXPECT_EQ (mapParameterValue (0.0, ParameterIndex::lows), 0.0);
    EXPECT_EQ (mapParameterValue (1.0, ParameterIndex::lows), 500.0);
    // Cast to float, so the double result only has to round to this value; the midpoint lands far
    // below 250, so lows are not mapped linearly.
    EXPECT_EQ ((float) mapParameterValue (0.5, ParameterIndex::lows), 45.454548f);
    EXPECT_EQ (mapParameterValue (0.0, ParameterIndex::highs), 2000.0);
    EXPECT_EQ (mapParameterValue (1.0, ParameterIndex::highs), 24000.0);
    EXPECT_EQ ((float) mapParameterValue (0.5, ParameterIndex::highs), 9333.334f);
    EXPECT_EQ (mapParameterValue (0.5, ParameterIndex::gainTarget), 0.0);
    EXPECT_EQ (mapParameterValue (0.0, ParameterIndex::gainSource), -60.0);
    // "Live" is not mapped to a switch: the engine applies its own threshold.
    EXPECT_EQ (mapParameterValue (0.5, ParameterIndex::live), 0.5);
}
