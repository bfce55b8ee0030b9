/*
 * Tests the settings kept in Settings.json: where the folders lie, the start values, and which
 * keys loadSettings and readSettingsData take from JSON text. It also covers how saveSettings
 * writes all three keys, and what a failed or impossible write leaves behind. Each test runs under
 * the fixture's ScopedHome, so getSettingsFolder resolves into a scoped home and files from one
 * test never reach another. Loading never rewrites an existing file; a first load with no file
 * writes one from the values passed in.
 */
#include "processor/PluginSettings.h"
#include "support/FileFailures.h"
#include "support/ScopedHome.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The one file that loadSettings reads and saveSettings writes, beside the Presets folder.
juce::File settingsFile() { return juce::File (getSettingsFolder()).getChildFile ("Settings.json"); }

// The exact text saveSettings writes: CRLF line ends, a two-space indent, the width as a bare
// number and the paths in double quotes, in this key order. Paths are inserted as given, so
// callers pass them already escaped.
juce::String fileText (const juce::String& width, const juce::String& irPath, const juce::String& spectrumPath)
{
    return "{\r\n  \"PluginWidth\": " + width + ",\r\n  \"IrSavePath\": \"" + irPath
           + "\",\r\n  \"SpectrumSavePath\": \"" + spectrumPath + "\"\r\n}";
}

// Values unlike the defaults of 365 and the documents folder, so a test can see whether a load
// changed a field or left it alone.
PluginSettings someSettings()
{
    PluginSettings s;
    s.pluginWidth = 512;
    s.irSavePath = "/data/irs";
    s.spectrumSavePath = "/data/spectra";
    return s;
}

struct SettingsTest : ::testing::Test
{
    // Lives as long as the test, so the home directory stays in place until after the checks.
    ScopedHome home;
};
} // namespace

TEST_F (SettingsTest, FoldersLieUnderTheApplicationDataFolder)
{
    EXPECT_EQ (getSettingsFolder(), home.path().getChildFile (".config/Tarnwick/Varnelle").getFullPathName());
}

TEST_F (SettingsTest, FirstStartCreatesTheFoldersAndWritesTheFile)
{
    PluginSettings settings;
    settings.irSavePath = settings.spectrumSavePath = "/home/someone/Documents";

    // With no file yet, loading creates the application folder and its Presets folder and writes
    // the file from the values passed in, with the default width of 365.
    loadSettings (settings);

    const juce::File folder (getSettingsFolder());
    EXPECT_TRUE (folder.getParentDirectory().isDirectory());
    EXPECT_TRUE (folder.getChildFile ("Presets").isDirectory());
    EXPECT_EQ (settingsFile().loadFileAsString(), fileText ("365", "/home/someone/Documents", "/home/someone/Documents"));
    EXPECT_EQ (settings.pluginWidth, 365);
}

TEST_F (SettingsTest, StartValuesAreTheDocumentsFolder)
{
    const PluginSettings fresh;
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();
    EXPECT_EQ (fresh.pluginWidth, 365);
    EXPECT_EQ (fresh.irSavePath, documents);
    EXPECT_EQ (fresh.spectrumSavePath, documents);
}

TEST_F (SettingsTest, ReadsTheKeysItKnowsAndNothingElse)
{
    struct Case
    {
        const char* name;
        const char* text;
        int width;
        const char* irPath;
        const char* spectrumPath;
    };

    // Keys match case-sensitively, so pluginwidth and Extra are ignored. A width given as text is
    // read by its leading digits, and a path given as a number becomes its text. A width beyond
    // int, or a number too long to read, leaves the old width. Text that is not an object leaves
    // all three fields. A width of 0 or below is taken as given.
    const Case cases[] = {
        { "all three", R"({"PluginWidth": 900, "IrSavePath": "/a", "SpectrumSavePath": "/b"})", 900, "/a", "/b" },
        { "width only", R"({"PluginWidth": 1000})", 1000, "/data/irs", "/data/spectra" },
        { "extra and miscased keys", R"({"pluginwidth": 1, "Extra": 2, "IrSavePath": "/c"})", 512, "/c", "/data/spectra" },
        { "width 0", R"({"PluginWidth": 0})", 0, "/data/irs", "/data/spectra" },
        { "negative width", R"({"PluginWidth": -40})", -40, "/data/irs", "/data/spectra" },
        { "width as text with digits", R"({"PluginWidth": "12abc"})", 12, "/data/irs", "/data/spectra" },
        { "width as text without digits", R"({"PluginWidth": "wide"})", 0, "/data/irs", "/data/spectra" },
        { "path as a number", R"({"IrSavePath": 42})", 512, "42", "/data/spectra" },
        { "width beyond int", R"({"PluginWidth": 1e300})", 512, "/data/irs", "/data/spectra" },
        { "width as the smallest int in text", R"({"PluginWidth": "-2147483648"})", std::numeric_limits<int>::min(), "/data/irs", "/data/spectra" },
        { "a number too long to read", R"({"PluginWidth": 12345678901234567890})", 512, "/data/irs", "/data/spectra" },
        { "not JSON", "PluginWidth=800", 512, "/data/irs", "/data/spectra" },
        { "empty", "", 512, "/data/irs", "/data/spectra" },
        { "an array", "[1, 2, 3]", 512, "/data/irs", "/data/spectra" },
        { "cut short", R"({"PluginWidth": 700, "IrSavePath": "/x)", 512, "/data/irs", "/data/spectra" },
    };

    for (const auto& c : cases)
    {
        // Makes sure the folder exists before each case writes its text into it.
        ensureSettingsFolders();
        settingsFile().replaceWithText (c.text);
        auto settings = someSettings();

        loadSettings (settings);

        EXPECT_EQ (settings.pluginWidth, c.width) << c.name;
        EXPECT_EQ (settings.irSavePath, juce::String (c.irPath)) << c.name;
        EXPECT_EQ (settings.spectrumSavePath, juce::String (c.spectrumPath)) << c.name;
        EXPECT_EQ (settingsFile().loadFileAsString(), juce::String (c.text)) << c.name << ": reading never rewrites";
    }
}

TEST_F (SettingsTest, SavingWritesAllThreeKeysWithEscapedPaths)
{
    auto settings = someSettings();
    // A path with backslashes and a non-ASCII letter, and below it one with double quotes, so both
    // kinds of escaping appear in the file.
    settings.irSavePath = juce::String (juce::CharPointer_UTF8 ("C:\\Users\\J\xc3\xbcrgen\\IRs"));
    settings.spectrumSavePath = "say \"hi\"";

    saveSettings (settings);

    EXPECT_EQ (settingsFile().loadFileAsString(),
               fileText ("512", "C:\\\\Users\\\\J\\u00fcrgen\\\\IRs", "say \\\"hi\\\""));

    PluginSettings readBack;
    loadSettings (readBack);
    EXPECT_EQ (readBack.pluginWidth, 512);
    EXPECT_EQ (readBack.irSavePath, settings.irSavePath);
    EXPECT_EQ (readBack.spectrumSavePath, settings.spectrumSavePath);
}

TEST_F (SettingsTest, AFailedWriteLeavesThePreviousFileWhole)
{
    saveSettings (someSettings());
    const auto before = settingsFile().loadFileAsString();

    auto longer = someSettings();
    // 200 repeats of a 7-character folder give a 1400-character path, so the new file is far
    // longer than the old and the write is cut off partway.
    longer.irSavePath = juce::String::repeatedString ("/folder", 200);

    {
        const ScopedFullDisk diskFillsUp (100); // in the middle of the write
        saveSettings (longer);
    }

    // The old text survives whole, and the single file counted below shows that nothing partial is
    // left beside it.
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    const auto leftovers = juce::File (getSettingsFolder()).findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    EXPECT_EQ (leftovers.size(), 1) << "no temporary file stays behind";
}

TEST_F (SettingsTest, AnUnusableFolderIsSilent)
{
    // The application-data folder cannot exist: a file stands where it should be.
    home.path().getChildFile (".config").replaceWithText ("not a folder");
    auto settings = someSettings();

    // Neither call reports a failure; the values stay as they were and no file appears.
    loadSettings (settings);
    saveSettings (settings);

    EXPECT_EQ (settings.pluginWidth, 512);
    EXPECT_FALSE (settingsFile().exists());
}

// Hand-edited and hostile files. JUCE's reader recurses once per nesting level
// and overflows on long integer parts, so whatever hides them from the check
// must not get past it; what JUCE reads safely is read as JUCE reads it.
TEST_F (SettingsTest, CraftedFilesAreReadOrRefusedWhole)
{
    // Brackets nested to the given depth and then closed again.
    const auto deep = [] (int levels) { return std::string ((size_t) levels, '[') + std::string ((size_t) levels, ']'); };
    // The JSON as UTF-16 little-endian: a byte order mark, then each ASCII byte followed by a zero
    // byte. The whole text is refused.
    const auto utf16 = []
    {
        std::string bytes ("\xff\xfe", 2);
        for (const auto c : std::string (R"({"PluginWidth": 800})"))
            bytes += std::string { c, '\0' };
        return bytes;
    };

    struct Case
    {
        const char* name;
        std::string text;
        int width;
        const char* irPath;
    };

    // Single quotes make the reader treat '"' as a string, so the nesting or long number after it
    // must still be caught. 63 levels inside the object is the deepest that is read. A minus
    // before a letter is refused, but a minus followed by white space reads as negative. A UTF-8
    // byte order mark is dropped before reading.
    const Case cases[] = {
        { "single quotes hide deep nesting", R"({"PluginWidth": 800, "a": '"', "b": )" + std::string (100000, '[') + "}", 512, "/data/irs" },
        { "single quotes hide a long number", R"({"PluginWidth": 800, "a": '"', "b": 12345678901234567890123})", 512, "/data/irs" },
        { "deep plain nesting", R"({"PluginWidth": 800, "b": )" + deep (100000) + "}", 512, "/data/irs" },
        { "nesting as deep as allowed", R"({"PluginWidth": 800, "b": )" + deep (63) + "}", 800, "/data/irs" },
        { "UTF-16", utf16(), 512, "/data/irs" },
        { "a minus sign before a letter", R"({"PluginWidth": -M800})", 512, "/data/irs" },
        { "a minus sign and white space", R"({"PluginWidth": - 800})", -800, "/data/irs" },
        { "hand-edited decimals", R"({"PluginWidth": 800.0000000000000000000})", 800, "/data/irs" },
        { "a path in single quotes", R"({"IrSavePath": '/it\'s "here"'})", 512, "/it's \"here\"" },
        { "trailing comma and text after the object", R"({"PluginWidth": 801,} whatever [[[)", 801, "/data/irs" },
        { "byte order mark", "\xef\xbb\xbf" R"({"PluginWidth": 802})", 802, "/data/irs" },
        { "nothing but a byte order mark", "\xef\xbb\xbf", 512, "/data/irs" },
        { "the character 0 escaped", R"({"PluginWidth": 803, "IrSavePath": "a\u0000b"})", 512, "/data/irs" },
        { "white space beyond ASCII", "{\"PluginWidth\":\xc2\xa0" "804}", 512, "/data/irs" },
    };

    for (const auto& c : cases)
    {
        auto settings = someSettings();

        // readSettingsData takes the raw bytes with no file involved, so the byte order mark and
        // UTF-16 cases reach it unchanged.
        readSettingsData (juce::MemoryBlock (c.text.data(), c.text.size()), settings);

        EXPECT_EQ (settings.pluginWidth, c.width) << c.name;
        EXPECT_EQ (settings.irSavePath, juce::String (juce::CharPointer_UTF8 (c.irPath))) << c.name;
        // No case sets SpectrumSavePath, so it keeps the value from someSettings whether the text
        // is read or refused.
        EXPECT_EQ (settings.spectrumSavePath, "/data/spectra") << c.name;
    }
}
