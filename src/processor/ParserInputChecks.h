#pragma once

#include <cstddef>

// Checks for text that comes from outside (a host's stored state, a settings
// file) before it reaches JUCE's XML and JSON parsers. Those parsers trust
// their input: they read past a truncated UTF-8 sequence, overflow on long
// number literals, recurse once per nesting level, expand DTD entities and can
// take exponential time on some unclosed tags. Text that fails a check is
// treated as text that does not parse.

// Strict UTF-8: every byte belongs to a complete sequence in its shortest form,
// no surrogates, nothing past U+10FFFF (a zero byte counts as a character, so
// nothing after it escapes the check).
bool isWellFormedUtf8 (const void* data, size_t numBytes);

// Well-formed XML up to the end of its root element: an optional declaration,
// comments and processing instructions, then one element whose tags match,
// whose attributes are quoted and whose text holds no bare '<'. No DOCTYPE, no
// processing instruction inside the element, and at most 64 levels of
// nesting. Expects well-formed UTF-8.
bool isSafeXmlText (const char* text, size_t numBytes);

// JSON that JUCE's parser handles safely: no run of digits longer than a 64-bit
// (or, in an exponent, a 32-bit) integer can hold, and at most 64 levels of
// nesting. Whether it is valid JSON is left to the parser. Expects UTF-8.
bool isSafeJsonText (const char* text, size_t numBytes);
