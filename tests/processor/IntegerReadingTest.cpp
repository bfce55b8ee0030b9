/*
 * Checks two integer readers. leadingIntOf reads the integer at the start of text the way
 * juce::String::getIntValue does. intOf turns a juce::var into an int, or into an empty optional
 * when the value cannot become one.
 */
#include "processor/IntegerReading.h"

#include <gtest/gtest.h>

#include <limits>

TEST (IntegerReading, LeadingIntReadsAsJuceDoes)
{
    struct Case { const char* text; int value; };
    // Text past the int range wraps modulo 2^32 rather than saturating: 2147483648 is 2^31 and
    // lands on the int minimum, and 4294967297 is 2^32 + 1 and lands on 1. Text with no leading
    // digits reads as 0.
    const Case cases[] = {
        { "42", 42 }, { "  -17px", -17 }, { "12abc", 12 }, { "wide", 0 }, { "", 0 }, { "-", 0 },
        { "2147483647", 2147483647 }, { "2147483648", std::numeric_limits<int>::min() },
        { "-2147483648", std::numeric_limits<int>::min() }, { "4294967297", 1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (leadingIntOf (c.text), c.value) << c.text;

        if (juce::String (c.text) != "-2147483648") // JUCE's own reading is undefined there
        {
            EXPECT_EQ (leadingIntOf (c.text), juce::String (c.text).getIntValue()) << c.text;
        }
    }
}

TEST (IntegerReading, VarConversionWithoutUndefinedCases)
{
    EXPECT_EQ (intOf (juce::var (900)), 900);
    // An int64 beyond the int range keeps its low 32 bits, just as the cast on the right does.
    EXPECT_EQ (intOf (juce::var ((juce::int64) 5000000000)), (int) (juce::int64) 5000000000);
    EXPECT_EQ (intOf (juce::var (365.9)), 365);
    // Doubles truncate toward zero, so -2147483648.5 lands on the int minimum instead of failing.
    EXPECT_EQ (intOf (juce::var (-2147483648.5)), std::numeric_limits<int>::min());
    EXPECT_EQ (intOf (juce::var (true)), 1);
    EXPECT_EQ (intOf (juce::var ("12abc")), 12);
    EXPECT_EQ (intOf (juce::var()), 0);
    // A double outside the int range gives no value: 2147483648.0 is one past the largest int.
    EXPECT_FALSE (intOf (juce::var (1e300)).has_value());
    EXPECT_FALSE (intOf (juce::var (2147483648.0)).has_value());
}
