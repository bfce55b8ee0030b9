/*
 * Reads integers from text and vars as JUCE does, but with defined results: leadingIntOf builds
 * the digits in unsigned 32-bit arithmetic so that overflow wraps, and intOf sends strings to it
 * and checks that a double is in range before casting.
 */
#include "processor/IntegerReading.h"

#include <limits>

int leadingIntOf (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (negative)
        ++p;

    juce::uint32 magnitude = 0;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        magnitude = magnitude * 10u + (juce::uint32) (c - '0');

    // Unsigned arithmetic wraps where JUCE's signed negation would overflow.
    const auto bits = negative ? 0u - magnitude : magnitude;
    return (int) bits;
}

std::optional<int> intOf (const juce::var& value)
{
    if (value.isString())
        return leadingIntOf (value.toString());

    if (value.isDouble())
    {
        const auto number = (double) value;
        // The bounds lie one past each end of int because the cast truncates: -2147483648.5 passes
        // and gives INT_MIN, but -2147483649.0 fails.
        const auto fits = number > (double) std::numeric_limits<int>::min() - 1.0
                       && number < (double) std::numeric_limits<int>::max() + 1.0;
        return fits ? std::optional<int> ((int) number) : std::nullopt;
    }

    return (int) value;
}
