#pragma once

#include <cstddef>
#include <string_view>

// The bytes of a text read from a file without the UTF-8 byte order mark that
// may begin it. Readers drop the mark here rather than leave it to
// juce::String::createStringFromData, which drops one itself but then reads a
// byte past a text that held nothing else.
std::string_view withoutByteOrderMark (const void* data, size_t numBytes);
