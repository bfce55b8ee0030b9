#include "processor/ParserInputChecks.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace
{
constexpr int deepestNesting = 64;
constexpr int longestReference = 32;
constexpr int longestSafeIntegerDigits = 18; // always fits in a signed 64-bit integer
constexpr int longestSafeExponentDigits = 9; // always fits in a signed 32-bit integer

int continuationBytesAfter (unsigned char lead)
{
    if (lead < 0x80) return 0;
    if (lead < 0xc0) return -1; // a continuation byte cannot start a character
    if (lead < 0xe0) return 1;
    if (lead < 0xf0) return 2;
    if (lead < 0xf8) return 3;
    return -1;
}

//==============================================================================
// Follows a text character by character and tells when a run of digits grows
// longer than JUCE's number readers take safely: more than 18 digits in a row
// (read into a 64-bit integer) or more than 9 in an exponent (read into an int).
class DigitRuns
{
public:
    bool accept (char c)
    {
        const auto isDigit = c >= '0' && c <= '9';

        if (isDigit)
        {
            if (run++ == 0)
                limit = exponentNext ? longestSafeExponentDigits : longestSafeIntegerDigits;
        }
        else
        {
            // An exponent follows 'e' or 'E' right after a digit or a point, with an optional sign.
            if ((c == 'e' || c == 'E') && ((previous >= '0' && previous <= '9') || previous == '.'))
                exponentNext = true;
            else if (! ((c == '+' || c == '-') && (previous == 'e' || previous == 'E')))
                exponentNext = false;

            run = 0;
        }

        previous = c;
        return run <= limit;
    }

private:
    int run = 0, limit = longestSafeIntegerDigits;
    bool exponentNext = false;
    char previous = 0;
};

//==============================================================================
// A small forward-only reader of XML markup.
class XmlScanner
{
public:
    XmlScanner (const char* text, size_t numBytes) : p (text), end (text + numBytes) {}

    bool document()
    {
        skipSpace();

        if (startsWith ("<?xml") && ! skipPast ("?>"))
            return false;

        if (! miscellany())
            return false;

        return at ('<') && element();
    }

private:
    bool atEnd() const { return p >= end || *p == 0; }
    bool at (char c) const { return ! atEnd() && *p == c; }

    bool startsWith (const char* s) const
    {
        const auto n = std::strlen (s);
        return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    bool skipPast (const char* terminator)
    {
        const std::string_view rest (p, (size_t) (end - p));
        const auto found = rest.find (terminator);

        if (found == std::string_view::npos || rest.substr (0, found).find ('\0') != std::string_view::npos)
            return false;

        p += found + std::strlen (terminator);
        return true;
    }

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    void skipSpace() { while (! atEnd() && isSpace (*p)) ++p; }

    static bool isNameStart (char c)
    {
        const auto u = (unsigned char) c;
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
    }

    static bool isNameChar (char c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

    bool name (std::string_view& result)
    {
        if (atEnd() || ! isNameStart (*p))
            return false;

        const auto* start = p;
        while (! atEnd() && isNameChar (*p)) ++p;
        result = std::string_view (start, (size_t) (p - start));
        return true;
    }

    // Comments and processing instructions between the declaration and the root.
    bool miscellany()
    {
        for (;;)
        {
            skipSpace();

            if (startsWith ("<!--"))      { p += 4; if (! skipPast ("-->")) return false; }
            else if (startsWith ("<?"))   { p += 2; if (! skipPast ("?>")) return false; }
            else                          return true;
        }
    }

    // "&name;", "&#123;" or "&#x1F;".
    bool reference()
    {
        ++p; // '&'
        const auto* start = p;

        if (at ('#'))
        {
            ++p;
            const bool hex = at ('x');
            if (hex) ++p;

            const auto* digits = p;
            while (! atEnd() && (isDigit (*p) || (hex && isHexLetter (*p))))
                ++p;

            if (p == digits)
                return false;
        }
        else
        {
            std::string_view entityName;
            if (! name (entityName))
                return false;
        }

        if (! at (';') || p - start > longestReference)
            return false;

        ++p;
        return true;
    }

    static bool isDigit (char c) { return c >= '0' && c <= '9'; }
    static bool isHexLetter (char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    bool attributes (bool& selfClosing)
    {
        for (;;)
        {
            const auto hadSpace = ! atEnd() && isSpace (*p);
            skipSpace();

            if (startsWith ("/>")) { p += 2; selfClosing = true; return true; }
            if (at ('>'))          { ++p; selfClosing = false; return true; }

            std::string_view attributeName;
            if (! hadSpace || ! name (attributeName))
                return false;

            skipSpace();
            if (! at ('=')) return false;
            ++p;
            skipSpace();

            if (! at ('"') && ! at ('\''))
                return false;

            // Attribute values may be read as numbers (a parameter's value).
            const auto quote = *p++;
            DigitRuns digits;

            while (! atEnd() && *p != quote)
            {
                if (*p == '<' || ! digits.accept (*p)) return false;
                if (*p == '&') { if (! reference()) return false; }
                else ++p;
            }

            if (! at (quote)) return false;
            ++p;
        }
    }

    // One element with everything inside it, without recursion. Processing
    // instructions are refused here: JUCE's parser loops forever on one that
    // is followed by text.
    bool element()
    {
        std::vector<std::string_view> open;

        for (;;)
        {
            if (at ('<'))
            {
                if (startsWith ("</"))
                {
                    p += 2;
                    std::string_view closing;
                    if (open.empty() || ! name (closing) || closing != open.back())
                        return false;

                    skipSpace();
                    if (! at ('>')) return false;
                    ++p;
                    open.pop_back();

                    if (open.empty())
                        return true;
                }
                else if (startsWith ("<!--"))      { p += 4; if (! skipPast ("-->")) return false; }
                else if (startsWith ("<![CDATA[")) { p += 9; if (! skipPast ("]]>")) return false; }
                else if (startsWith ("<!"))        return false; // a DOCTYPE or other declaration
                else
                {
                    ++p;
                    std::string_view tag;
                    bool selfClosing = false;

                    if (! name (tag) || ! attributes (selfClosing))
                        return false;

                    if (! selfClosing)
                    {
                        if ((int) open.size() >= deepestNesting)
                            return false;

                        open.push_back (tag);
                    }
                    else if (open.empty())
                    {
                        return true;
                    }
                }
            }
            else if (atEnd() || open.empty())
            {
                return false;
            }
            else if (at ('&'))
            {
                if (! reference())
                    return false;
            }
            else
            {
                ++p;
            }
        }
    }

    const char* p;
    const char* const end;
};

bool followedByDigit (const char* text, size_t from, size_t numBytes)
{
    while (from < numBytes && (text[from] == ' ' || text[from] == '\t' || text[from] == '\r' || text[from] == '\n'))
        ++from;

    return from < numBytes && text[from] >= '0' && text[from] <= '9';
}

bool isExponentSign (const char* text, size_t at)
{
    return at > 0 && (text[at - 1] == 'e' || text[at - 1] == 'E');
}
} // namespace

bool isWellFormedUtf8 (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];
        const auto extra = continuationBytesAfter (lead);

        if (extra < 0 || (size_t) extra >= numBytes - i)
            return false;

        for (int k = 1; k <= extra; ++k)
            if ((bytes[i + (size_t) k] & 0xc0) != 0x80)
                return false;

        // Only the shortest form of each character, no surrogates and nothing
        // past U+10FFFF: an overlong form would hide an ASCII character (an
        // 'e', say) from the byte-wise checks that JUCE's decoder then sees.
        const auto second = extra > 0 ? bytes[i + 1] : 0;
        const bool overlong = lead == 0xc0 || lead == 0xc1 || (lead == 0xe0 && second < 0xa0) || (lead == 0xf0 && second < 0x90);
        const bool outOfRange = (lead == 0xed && second >= 0xa0) || (lead == 0xf4 && second >= 0x90) || lead > 0xf4;

        if (overlong || outOfRange)
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

bool isSafeXmlText (const char* text, size_t numBytes)
{
    return XmlScanner (text, numBytes).document();
}

bool isSafeJsonText (const char* text, size_t numBytes)
{
    bool inString = false, escaped = false;
    int depth = 0;
    DigitRuns digits;

    for (size_t i = 0; i < numBytes && text[i] != 0; ++i)
    {
        const auto c = text[i];

        if (inString)
        {
            if (escaped)         escaped = false;
            else if (c == '\\')  escaped = true;
            else if (c == '"')   inString = false;
            continue;
        }

        if (! digits.accept (c))
            return false;

        // JUCE's reader takes whatever follows a minus sign (after white space)
        // as the number's first digit, even a letter.
        if (c == '-' && ! followedByDigit (text, i + 1, numBytes) && ! isExponentSign (text, i))
            return false;

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > deepestNesting)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }

    return true;
}
