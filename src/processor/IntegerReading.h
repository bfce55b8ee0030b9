#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Integers read from outside text the way JUCE reads them, minus the cases in
// which JUCE's own conversion is undefined behaviour.

// The leading integer of a text as juce::String::getIntValue reads it (white
// space, an optional minus sign, digits, wrapping modulo 2^32; 0 without digits),
// with the negation of the smallest int defined to give the smallest int.
int leadingIntOf (const juce::String& text);

// A var as juce::var converts it to int, with a text read by leadingIntOf and a
// number outside the range of int giving nothing instead of undefined behaviour.
std::optional<int> intOf (const juce::var& value);
