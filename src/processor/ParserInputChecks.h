#pragma once

#include <cstddef>

// Checks for text that comes from outside (a host's stored state, a settings
// file) before it reaches JUCE's XML and JSON parsers. Those parsers trust
// their input: they read past a truncated UTF-8 sequence, overflow on long
// integer parts and exponents, recurse once per nesting level, expand DTD
// entities and can take exponential time on some unclosed tags. Text that
// fails a check is treated as text that does not parse.
//
// The number rule both checks share: the integer part of a number may have at
// most 18 significant digits (JUCE reads it into a 64-bit integer) and an
// exponent at most 9 (read into an int). Digits after the point are never
// limited: JUCE's reader skips those past the 18th, and JUCE itself writes up to
// 20 of them for a value below 0.001.

// Strict UTF-8: every byte belongs to a complete sequence in its shortest form,
// no surrogates, nothing past U+10FFFF (a zero byte counts as a character, so
// nothing after it escapes the check).
bool isWellFormedUtf8 (const void* data, size_t numBytes);

// Well-formed XML up to the end of its root element, in the subset of what
// JUCE's XmlDocument reads that the check can follow exactly: an optional
// declaration, comments and processing instructions, then one element whose
// tags match, whose names are ASCII, whose attributes are quoted, whose
// numbers keep the number rule once the attribute's references are decoded as
// JUCE decodes them, and whose text holds no bare '<'. References are the five
// named entities or character codes up to U+10FFFF. No DOCTYPE, no
// processing instruction inside the element, no attribute that JUCE's ValueTree
// would decode as binary ("base64:" names), and at most 64 levels of nesting.
// Expects well-formed UTF-8.
bool isSafeXmlText (const char* text, size_t numBytes);

// JSON exactly as JUCE's JSON::parse reads it: after white space, nothing, or
// one object or array whose values are objects, arrays, strings in double or
// single quotes, numbers (a minus sign may be followed by white space; the
// number rule applies), true, false or null; trailing commas allowed; whatever
// follows the closing bracket is never read. Anything else is refused, as is
// nesting deeper than 64 levels and white space outside ASCII (whether JUCE
// skips it depends on the C library's locale). Expects well-formed UTF-8.
bool isSafeJsonText (const char* text, size_t numBytes);

// The number rule alone, for text that JUCE reads as a number without a parser
// around it (juce::String::getDoubleValue, whose exponent overflows as the
// parsers' does): every number in the text, wherever it stands, has at most 9
// exponent digits and at most longestIntegerDigits in its integer part. That
// reader keeps 18 digits of the integer part and counts the rest into the
// exponent, so a caller may allow more of them, up to what its values can hold
// (the count goes wrong beyond 1017).
bool keepsNumberRule (const char* text, size_t numBytes, int longestIntegerDigits);
