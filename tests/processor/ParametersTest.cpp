#include "processor/Parameters.h"

#include <gtest/gtest.h>

TEST (Parameters, PlaceholderBuilds)
{
    EXPECT_EQ (parameterValueToText (0.5f, ParameterIndex::irLength), "4096");
}
