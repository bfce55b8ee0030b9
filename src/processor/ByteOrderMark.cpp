/*
 * Returns a view of the given bytes, skipping a leading UTF-8 byte order mark if present.
 */
#include "processor/ByteOrderMark.h"

std::string_view withoutByteOrderMark (const void* data, size_t numBytes)
{
    constexpr std::string_view mark ("\xef\xbb\xbf");
    const std::string_view text (static_cast<const char*> (data), numBytes);
    // substr clamps, so texts under three bytes, or empty, come back unchanged.
    return text.substr (0, mark.size()) == mark ? text.substr (mark.size()) : text;
}
