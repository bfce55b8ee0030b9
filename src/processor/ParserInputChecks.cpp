#include "processor/ParserInputChecks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
constexpr int deepestNesting = 64;
constexpr int longestDecimalReference = 12; // digits JUCE reads before it gives up on a reference
constexpr int longestHexReference = 8;
constexpr std::uint32_t lastCharacter = 0x10ffff;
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

bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isHexDigit (char c) { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char asciiLower (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }
unsigned hexDigitValue (char c) { return isDigit (c) ? (unsigned) (c - '0') : (unsigned) (asciiLower (c) - 'a' + 10); }

// The white space that JUCE's readers skip whatever the C library's locale.
bool isSpace (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

//==============================================================================
// The digits of one run of a number, counted as JUCE's readers count them:
// leading zeros add nothing to the value, so they do not count.
class SignificantDigits
{
public:
    void add (char digit) { if (digit != '0' || count > 0) ++count; }
    bool fitIn (int limit) const { return count <= limit; }

private:
    int count = 0;
};

// Follows a text that may hold numbers anywhere (an XML attribute value)
// character by character and tells when one of them breaks the number rule. A
// run of digits after a point is a fraction, one after an 'e' or 'E' that
// follows a digit or a point (and an optional sign) an exponent, any other an
// integer part.
class NumbersInText
{
public:
    explicit NumbersInText (int longestIntegerDigits = longestSafeIntegerDigits) : longestInteger (longestIntegerDigits) {}

    bool accept (char c)
    {
        if (isDigit (c))
        {
            if (! inRun)
            {
                inRun = true;
                part = nextPart;
                digits = {};
            }

            digits.add (c);
            previous = c;

            if (part == Part::fraction) return true;
            return digits.fitIn (part == Part::exponent ? longestSafeExponentDigits : longestInteger);
        }

        if (c == '.')
            nextPart = Part::fraction;
        else if ((c == 'e' || c == 'E') && (isDigit (previous) || previous == '.'))
            nextPart = Part::exponent;
        else if (! ((c == '+' || c == '-') && (previous == 'e' || previous == 'E') && nextPart == Part::exponent))
            nextPart = Part::integer;

        inRun = false;
        previous = c;
        return true;
    }

private:
    enum class Part { integer, fraction, exponent };

    const int longestInteger;
    Part part = Part::integer, nextPart = Part::integer;
    SignificantDigits digits;
    bool inRun = false;
    char previous = 0;
};

//==============================================================================
// A forward-only reader over a text that ends at its size or at its first zero
// byte, where JUCE's readers see the end of the string.
class Cursor
{
public:
    Cursor (const char* text, size_t numBytes) : p (text), end (text + numBytes) {}

protected:
    bool atEnd() const { return p >= end || *p == 0; }
    bool at (char c) const { return ! atEnd() && *p == c; }

    bool startsWith (const char* s) const
    {
        const auto n = std::strlen (s);
        return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    void skipSpace() { while (! atEnd() && isSpace (*p)) ++p; }

    const char* p;
    const char* const end;
};

//==============================================================================
// A small forward-only reader of XML markup.
class XmlScanner : private Cursor
{
public:
    using Cursor::Cursor;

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
    bool skipPast (const char* terminator)
    {
        const std::string_view rest (p, (size_t) (end - p));
        const auto found = rest.find (terminator);

        if (found == std::string_view::npos || rest.substr (0, found).find ('\0') != std::string_view::npos)
            return false;

        p += found + std::strlen (terminator);
        return true;
    }

    // The characters of JUCE's XML names. It also takes letters and digits
    // beyond ASCII as the C library's locale classifies them; those are refused.
    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit (c)
            || c == '_' || c == ':' || c == '-' || c == '.';
    }

    bool name (std::string_view& result)
    {
        const auto* start = p;
        while (! atEnd() && isNameChar (*p)) ++p;
        result = std::string_view (start, (size_t) (p - start));
        return p != start;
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

    // "&amp;", "&#123;" or "&#x1F;" decoded as JUCE decodes it: the five named
    // entities in any case, a code kept to its low 32 bits and dropped when that
    // gives 0 (so "1&#0;e9" reads "1e9"). Refused, where JUCE's result is not
    // a plain character: any other name (JUCE expands it to the name itself),
    // a code past U+10FFFF (JUCE writes bytes that read back as another
    // character), and a missing ';' or too many digits (JUCE steps past the
    // character that follows). Gives the character, 0 for none.
    std::optional<std::uint32_t> reference()
    {
        ++p; // '&'

        if (at ('#'))
        {
            ++p;
            const bool hex = at ('x');
            if (hex) ++p;

            const auto longest = hex ? longestHexReference : longestDecimalReference;
            int count = 0;
            std::uint64_t code = 0;

            for (; ! atEnd() && (hex ? isHexDigit (*p) : isDigit (*p)); ++p)
            {
                if (++count > longest)
                    return std::nullopt;

                code = code * (hex ? 16u : 10u) + hexDigitValue (*p);
            }

            if (count == 0 || ! at (';'))
                return std::nullopt;

            ++p;
            const auto character = (std::uint32_t) code;
            return character <= lastCharacter ? std::optional<std::uint32_t> (character) : std::nullopt;
        }

        std::string_view entityName;
        if (! name (entityName) || ! at (';'))
            return std::nullopt;

        ++p;
        return namedEntity (entityName);
    }

    static std::optional<std::uint32_t> namedEntity (std::string_view entityName)
    {
        const std::pair<const char*, char> entities[] = { { "amp", '&' }, { "lt", '<' }, { "gt", '>' }, { "quot", '"' }, { "apos", '\'' } };

        for (const auto& [entity, character] : entities)
        {
            if (entityName.size() == std::strlen (entity)
                && std::equal (entityName.begin(), entityName.end(), entity,
                               [] (char a, char b) { return asciiLower (a) == b; }))
                return (std::uint32_t) character;
        }

        return std::nullopt;
    }

    // Attribute values may be read as numbers (a parameter's value), so the
    // number rule sees them decoded, as JUCE's readers do.
    bool attributeValue()
    {
        if (! at ('"') && ! at ('\''))
            return false;

        const auto quote = *p++;
        NumbersInText numbers;

        while (! atEnd() && *p != quote)
        {
            if (*p == '<')
                return false;

            if (*p == '&')
            {
                const auto character = reference();
                if (! character) return false;
                if (*character != 0 && ! numbers.accept (asNumberCharacter (*character))) return false;
            }
            else if (! numbers.accept (*p++))
            {
                return false;
            }
        }

        if (! at (quote)) return false;
        ++p;
        return true;
    }

    // A character beyond ASCII is never part of a number: any such byte stands for it.
    static char asNumberCharacter (std::uint32_t character)
    {
        return character < 0x80 ? (char) character : (char) 0x80;
    }

    bool attributes (bool& selfClosing)
    {
        for (;;)
        {
            const auto hadSpace = ! atEnd() && isSpace (*p);
            skipSpace();

            if (startsWith ("/>")) { p += 2; selfClosing = true; return true; }
            if (at ('>'))          { ++p; selfClosing = false; return true; }

            // JUCE's ValueTree decodes a "base64:" attribute into a block whose
            // size it reads from the text and allocates unchecked.
            std::string_view attributeName;
            if (! hadSpace || ! name (attributeName) || attributeName.substr (0, 7) == "base64:")
                return false;

            skipSpace();
            if (! at ('=')) return false;
            ++p;
            skipSpace();

            if (! attributeValue())
                return false;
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
};

//==============================================================================
// Reads JSON as JUCE's JSONParser does, without recursion. JUCE recurses once
// per nesting level; the nesting is counted here instead.
class JsonScanner : private Cursor
{
public:
    using Cursor::Cursor;

    bool document()
    {
        skipSpace();

        if (atEnd())
            return true; // JUCE reads nothing and gives no value

        if (! at ('{') && ! at ('['))
            return false;

        std::vector<char> open;
        auto next = Expect::value;

        for (;;)
        {
            skipSpace();

            switch (next)
            {
                case Expect::value:
                    if (at ('{') || at ('['))
                    {
                        if ((int) open.size() >= deepestNesting)
                            return false;

                        open.push_back (*p++);
                        next = Expect::member;
                    }
                    else if (! scalar())
                    {
                        return false;
                    }
                    else
                    {
                        next = Expect::separator;
                    }
                    break;

                // After an opening bracket or a comma: a closing bracket, or the
                // next element (an object's begins with its key).
                case Expect::member:
                    if (at (closerOf (open.back())))
                    {
                        ++p;
                        open.pop_back();
                        if (open.empty()) return true;
                        next = Expect::separator;
                    }
                    else if (open.back() == '{')
                    {
                        if (! key()) return false;
                        skipSpace();
                        if (! at (':')) return false;
                        ++p;
                        next = Expect::value;
                    }
                    else
                    {
                        next = Expect::value;
                    }
                    break;

                case Expect::separator:
                    if (at (','))
                    {
                        ++p;
                        next = Expect::member;
                    }
                    else if (at (closerOf (open.back())))
                    {
                        ++p;
                        open.pop_back();
                        if (open.empty()) return true;
                    }
                    else
                    {
                        return false;
                    }
                    break;
            }
        }
    }

private:
    enum class Expect { value, member, separator };

    static char closerOf (char opening) { return opening == '{' ? '}' : ']'; }

    bool scalar()
    {
        if (at ('"') || at ('\''))
            return string (*p);

        // JUCE skips white space after a minus sign and takes whatever comes
        // next as the first digit: a letter or the end of the text included.
        if (at ('-'))
        {
            ++p;
            skipSpace();
            return ! atEnd() && isDigit (*p) && number();
        }

        if (! atEnd() && isDigit (*p))
            return number();

        for (const auto* literal : { "true", "false", "null" })
        {
            if (startsWith (literal))
            {
                p += std::strlen (literal);
                return true;
            }
        }

        return false;
    }

    // A property name: double quotes only, and not empty.
    bool key()
    {
        const auto* start = p;
        return at ('"') && string ('"') && p - start > 2;
    }

    // A quoted string with JUCE's escapes: a backslash takes the next character
    // as it is, except "\u" with exactly four hexadecimal digits, which must
    // not give the character 0.
    bool string (char quote)
    {
        ++p;

        for (;;)
        {
            if (atEnd())
                return false;

            const auto c = *p++;

            if (c == quote)
                return true;

            if (c != '\\')
                continue;

            if (atEnd())
                return false;

            if (*p++ != 'u')
                continue;

            bool allZero = true;

            for (int i = 0; i < 4; ++i)
            {
                if (atEnd() || ! isHexDigit (*p))
                    return false;

                allZero = allZero && *p == '0';
                ++p;
            }

            if (allZero)
                return false;
        }
    }

    // JUCE reads the integer part into a 64-bit integer and, when a point or an
    // exponent follows, the whole number again as a double. An 'e' without
    // digits is not part of the number, and nothing may follow a number then.
    bool number()
    {
        SignificantDigits integerPart;
        while (! atEnd() && isDigit (*p)) integerPart.add (*p++);

        if (! integerPart.fitIn (longestSafeIntegerDigits))
            return false;

        if (at ('.'))
            for (++p; ! atEnd() && isDigit (*p);) ++p;

        if (at ('e') || at ('E'))
        {
            const auto* exponentStart = p++;
            if (at ('+') || at ('-')) ++p;

            if (atEnd() || ! isDigit (*p))
            {
                p = exponentStart;
                return true;
            }

            SignificantDigits exponent;
            while (! atEnd() && isDigit (*p)) exponent.add (*p++);

            if (! exponent.fitIn (longestSafeExponentDigits))
                return false;
        }

        return true;
    }
};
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
    return JsonScanner (text, numBytes).document();
}

bool keepsNumberRule (const char* text, size_t numBytes, int longestIntegerDigits)
{
    NumbersInText numbers (longestIntegerDigits);

    for (size_t i = 0; i < numBytes; ++i)
        if (! numbers.accept (text[i]))
            return false;

    return true;
}
