#include "processor/ParserInputChecks.h"
#include "processor/PluginProcessor.h"
#include "support/StoppedWorker.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
bool utf8 (const std::string& s) { return isWellFormedUtf8 (s.data(), s.size()); }
bool xml (const std::string& s) { return isSafeXmlText (s.data(), s.size()); }
bool json (const std::string& s) { return isSafeJsonText (s.data(), s.size()); }
} // namespace

TEST (ParserInputChecks, Utf8)
{
    struct Case { std::string text; bool wellFormed; };
    const Case cases[] = {
        { "plain", true },
        { "J\xc3\xbcrgen", true },
        { "\xe2\x82\xac and \xf0\x9f\x8e\xb5", true },
        { std::string ("zero\0inside", 11), true },
        { "cut \xc3", false },
        { "cut \xe2\x82", false },
        { "\xea\xea\xea", false },
        { "lone \x80 continuation", false },
        { "\xf8\x88\x80\x80\x80", false },
        { "\xe2" + std::string (1, '\0') + "\x82", false },
        { "overlong \xc1\x85", false },           // an 'E' in disguise
        { "overlong \xe0\x81\x85", false },
        { "surrogate \xed\xa0\x80", false },
        { "past the last \xf4\x90\x80\x80", false },
        { "\xf4\x8f\xbf\xbf", true },            // U+10FFFF
    };

    for (const auto& c : cases)
        EXPECT_EQ (utf8 (c.text), c.wellFormed) << c.text;
}

TEST (ParserInputChecks, Xml)
{
    struct Case { std::string text; bool safe; };
    const Case cases[] = {
        { R"(<?xml version="1.0" encoding="UTF-8"?> <Varnelle><PARAM id="Smooth" value="0.5"/><T a='1'>AB&amp;C</T></Varnelle>)", true },
        { "<V/>", true },
        { "<!-- note --><V><!-- inside --><X/>text<![CDATA[<raw>]]></V>", true },
        { "<V><X></V></X>", false },           // tags cross
        { "<V><X>", false },                   // never closed
        { "<V a=1/>", false },                  // unquoted attribute
        { "<V value=\"0.30000001192092896\" n=\"-12\"/>", true },
        { "<V value=\"5e123456789\"/>", true },
        { "<V value=\"5e1234567890\"/>", false }, // the exponent overflows JUCE's reader
        { "<V value=\"5e-0000000000123\"/>", true }, // leading zeros add nothing
        { "<V value=\"1234567890123456789\"/>", false },
        { "<V value=\"000000000000000000000001\"/>", true },
        { "<V value=\"0.0004999999655410647\"/>", true }, // as JUCE writes a value below 0.001
        { "<V value=\"9.99999974737875e-05\"/>", true },
        { "<V value=\"0.000000000000000000000000000000000001\"/>", true },
        { "<V value=\"12.5\" s=\"1234567890123456789.5\"/>", false },
        { "<V base64:value=\"-1.AAAA\"/>", false }, // JUCE's ValueTree would allocate the size it reads
        { "<V x-base64:value=\"AAAA\"/>", true },
        { "<V:a-b.c_1 d:e=\"1\"/>", true },
        { "<V\xc2\xa0" "a=\"1\"/>", false }, // a name or space beyond ASCII depends on the locale
        { "<V a=\"&#x41\"/>", false },          // JUCE steps past the character after the digits
        // JUCE decodes references in an attribute before it reads the number.
        { "<V value=\"1&#101;999999999\" a=\"&#x31;&#X41;\"/>", false }, // 'X' is refused, never written
        { "<V value=\"1&#101;999999999\" a=\"&#x31;&#x41;&AMP;&#10;&#x10FFFF;\"/>", true },
        { "<V value=\"1&#0;e9999999999\"/>", false },           // the code 0 adds nothing
        { "<V value=\"1&#4294967397;9999999999\"/>", false },   // the code is kept to 32 bits: an 'e'
        { "<V value=\"1&e;9999999999\"/>", false },             // JUCE expands an unknown name to itself
        { "<V a=\"&#x110000;\"/>", false },
        { "<V a=\"&#1234567890123;\"/>", false },               // JUCE gives up after 12 digits
        { "<V a=\"&#x000000041;\"/>", false },                  // and after 8 hexadecimal ones
        { "<\xc3\xa9/>", false },
        { "<V\va=\"1\"\f/>", true },
        { "<V a=\"<\"/>", false },
        { "<V>a<b</V>", false },
        { "<V>&amp</V>", false },
        { "<V>&#65;&#x4a;&lt;</V>", true },
        { "<V>&#;&#x;</V>", false },
        { "<V>&#?alue=e6<Pr>ymlAT<&;</V>", false },
        { "<!DOCTYPE V [<!ENTITY e \"x\">]><V>&e;</V>", false },
        { "<V><!DOCTYPE x></V>", false },
        { "<V><T>ab<?p?> cd</T></V>", false }, // would make the parser loop forever
        { "text", false },
        { "", false },
        { std::string ("<V>") + std::string (1, '\0') + "</V>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (xml (c.text), c.safe) << c.text;

    std::string nested, deeper;
    for (int i = 0; i < 64; ++i) nested = "<a>" + nested + "</a>";
    deeper = "<a>" + nested + "</a>";
    EXPECT_TRUE (xml (nested));
    EXPECT_FALSE (xml (deeper));
}

TEST (ParserInputChecks, Json)
{
    const auto nested = [] (int depth, const std::string& inside)
    {
        return std::string ((size_t) depth, '[') + inside + std::string ((size_t) depth, ']');
    };

    struct Case { std::string text; bool safe; };
    const Case cases[] = {
        { R"({"PluginWidth": 365, "IrSavePath": "C:\\Users"})", true },
        { R"({"PluginWidth": 123456789012345678})", true },
        { R"({"PluginWidth": 1234567890123456789})", false },
        { R"({"PluginWidth": -1234567890123456789})", false },
        { R"({"PluginWidth": 0000000000000000000000001})", true },   // leading zeros add nothing
        { R"({"PluginWidth": 800.0000000000000000000})", true },      // decimals are never limited
        { R"({"PluginWidth": 0.0004999999655410647})", true },
        { R"({"PluginWidth": 1.5e123456789})", true },
        { R"({"PluginWidth": 1.5e+1234567890})", false },
        { R"({"PluginWidth": 2E-1234567890})", false },
        { R"({"PluginWidth": 2e-0000000000001})", true },
        { R"({"PluginWidth": 1.})", true },
        { R"({"PluginWidth": 1.e5})", true },
        { R"({"PluginWidth": 1e})", false },                         // the 'e' is left over
        { R"({"PluginWidth": 1e+})", false },
        { R"({"PluginWidth": .5})", false },
        { R"({"PluginWidth": 1.2.3})", false },
        { R"({"PluginWidth": 12x})", false },
        { R"({"IrSavePath": "12345678901234567890123"})", true }, // digits in a string are text
        { R"({"a": "\"12345678901234567890123"})", true },
        { R"({"a": -12, "b": - 3, "c": 1e-5})", true },
        { R"({"a": -M176578803765788037})", false },             // the reader takes the letter for a digit
        { R"([-)", false },
        { "[- ", false },
        { R"(["\u00fc\ud83c", "\x\/\'"])", true },
        { R"(["\u0000"])", false },                               // JUCE stops at the character 0
        { R"(["\u12"])", false },
        { R"(["\u12g4"])", false },
        { R"(["unterminated)", false },
        { R"(["ends in a backslash\)", false },
        { R"({"a": 'single "quotes" hold [[[[ text'})", true },
        { R"({"a": '"', "b": 12345678901234567890123})", false },  // a quote inside single quotes hides nothing
        { R"({"a": '"', "b": )" + nested (65, "") + "}", false },
        { R"({"a": '\'', "b": 1})", true },
        { R"({'a': 1})", false },                                  // names take double quotes only
        { R"({"": 1})", false },                                   // JUCE refuses an empty name
        { R"({"a" 1})", false },
        { R"({"a": 1 "b": 2})", false },
        { R"({"a": true, "b": false, "c": null})", true },
        { R"({"a": tru})", false },
        { R"({"a": nan})", false },
        { R"({"a": 1 /* comment */})", false },
        { "[1, 2,]", true },                                        // JUCE takes a trailing comma
        { "{\"a\": 1,}", true },
        { "[,]", false },
        { "[1,,2]", false },
        { "[1] and anything after it, never read: [[[[ 12345678901234567890123", true },
        { "", true },                                               // JUCE reads nothing
        { " \t\r\n\v\f", true },
        { "\xef\xbb\xbf{\"a\": 1}", false },                         // the reader drops a byte order mark first
        { "{\"a\":\xc2\xa0 1}", false },                             // white space beyond ASCII
        { "not json at all 1e5", false },
        { "123", false },                                           // JUCE reads an object or an array only
        { std::string ("[1") + std::string (1, '\0') + "]", false }, // JUCE's text ends at the zero
        { nested (64, ""), true },
        { nested (65, ""), false },
        { "{\"a\": " + nested (62, "{\"b\": 1}") + "}", true },
        { "{\"a\": " + nested (63, "{\"b\": 1}") + "}", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (json (c.text), c.safe) << c.text;
}

// Blocks a damaged project could hold: each is refused before JUCE's parser
// sees it, so the restore behaves as for text that does not parse.
TEST (ParserInputChecks, DamagedStateBlocksAreRefusedWhole)
{
    MurkwellAudioProcessor processor;
    stopWorker (processor.spectrumMatcher);
    auto& e = processor.spectrumMatcher;

    const auto withCount9 = [] (const std::string& parameter)
    {
        return "<Varnelle>" + parameter + "<TargetFrequencyResponse blocksProcessed=\"9\">AAAA</TargetFrequencyResponse></Varnelle>";
    };
    const auto digitReferences = [] (const std::string& digits)
    {
        std::string references;
        for (const auto digit : digits)
            references += "&#" + std::to_string ((int) digit) + ";";
        return references;
    };

    const std::string damaged[] = {
        "<Varnelle><TargetFrequencyResponse blocksProcessed=\"9\">AAAA<?p?> AAAA</TargetFrequencyResponse></Varnelle>",
        "<Varnelle><TargetFrequencyResponse blocksProcessed=\"9\">AAAA\xea\xea",
        "<!DOCTYPE Varnelle [<!ENTITY a \"aaaa\">]><Varnelle><TargetFrequencyResponse blocksProcessed=\"9\">&a;</TargetFrequencyResponse></Varnelle>",
        // Numbers hidden in references, which JUCE decodes before reading them:
        // the exponents overflow JUCE's reader, the 20 digits wrap to 1661992959.
        withCount9 ("<PARAM id=\"Smooth\" value=\"1&#101;9999999999\"/>"),
        withCount9 ("<PARAM id=\"Smooth\" value=\"1&#x65;9999999999\"/>"),
        withCount9 ("<PARAM id=\"Smooth\" value=\"1e" + digitReferences ("9999999999") + "\"/>"),
        withCount9 ("<PARAM id=\"Smooth\" value=\"&#49;e9999999999\"/>"),
        withCount9 ("<PARAM id=\"&#83;mooth\" value=\"1&e;9999999999\"/>"),
        "<Varnelle><TargetFrequencyResponse blocksProcessed=\"" + digitReferences ("99999999999999999999") + "\">AAAA</TargetFrequencyResponse></Varnelle>",
    };

    for (const auto& text : damaged)
    {
        juce::MemoryBlock block;
        const auto length = (juce::uint32) text.size();
        block.append ("VC2!", 4);
        block.append (&length, 4);
        block.append (text.data(), text.size());
        block.append ("", 1);

        e.targetBlockCount = 2;
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (e.targetBlockCount, 2) << text;
    }
}
