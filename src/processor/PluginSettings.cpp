/*
 * Keeps the settings that all instances share in a JSON file inside a maker folder and a product
 * folder under the user's application data directory. loadSettings first makes sure the folders
 * exist. When there is no file, it writes the current fields, so a first run leaves the defaults
 * on disk; otherwise it hands the file's bytes to readSettingsData. That function parses only text
 * that passes both the UTF-8 check and the JSON safety check, and it copies just the three known
 * keys. saveSettings builds an object from the fields and replaces the file whole.
 */
#include "processor/PluginSettings.h"

#include "processor/ByteOrderMark.h"
#include "processor/FileReplacement.h"
#include "processor/IntegerReading.h"
#include "processor/ParserInputChecks.h"

PluginSettings pluginSettings;

namespace
{
constexpr auto makerFolderName = "Tarnwick";
constexpr auto productFolderName = "Varnelle";
constexpr auto presetsFolderName = "Presets";
constexpr auto settingsFileName = "Settings.json";

constexpr auto widthKey = "PluginWidth";
constexpr auto irPathKey = "IrSavePath";
constexpr auto spectrumPathKey = "SpectrumSavePath";

constexpr int jsonDecimalPlaces = 15;

juce::String join (const juce::String& folder, const juce::String& name)
{
    return folder + juce::File::getSeparatorChar() + name;
}

juce::String makerFolder()
{
    return join (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName(),
                 makerFolderName);
}

juce::File settingsFile()
{
    return juce::File (join (getSettingsFolder(), settingsFileName));
}

void createIfMissing (const juce::File& folder)
{
    if (! folder.exists())
        folder.createDirectory();
}

// A failed write keeps the previous settings file whole and is not reported.
void writeWhole (const juce::File& file, const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    // Writes UTF-8 without a byte order mark, with every line feed written as CR LF.
    bytes.writeText (text, false, false, "\r\n");
    replaceFileWhole (file, bytes.getData(), bytes.getDataSize());
}
} // namespace

juce::String getSettingsFolder()
{
    return join (makerFolder(), productFolderName);
}

void ensureSettingsFolders()
{
    createIfMissing (juce::File (makerFolder()));
    createIfMissing (juce::File (getSettingsFolder()));
    createIfMissing (juce::File (join (getSettingsFolder(), presetsFolderName)));
}

void loadSettings (PluginSettings& settings)
{
    ensureSettingsFolders();

    const auto file = settingsFile();

    // With no file, the fields as they stand are written out, so the next load finds a file.
    if (! file.existsAsFile())
    {
        saveSettings (settings);
        return;
    }

    juce::MemoryBlock content;
    file.loadFileAsData (content);
    readSettingsData (content, settings);
}

void readSettingsData (const juce::MemoryBlock& content, PluginSettings& settings)
{
    // The checks and the parser see only what withoutByteOrderMark returns, never the raw block.
    const auto text = withoutByteOrderMark (content.getData(), content.getSize());

    // A failed check returns before parsing, leaving every field untouched.
    if (! (isWellFormedUtf8 (text.data(), text.size()) && isSafeJsonText (text.data(), text.size())))
        return;

    const auto json = juce::JSON::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));

    // The width changes only when intOf yields a value, so a key holding something it rejects
    // keeps the previous width.
    if (json.hasProperty (widthKey))
        if (const auto width = intOf (json[widthKey]))
            settings.pluginWidth = *width;

    if (json.hasProperty (irPathKey))
        settings.irSavePath = json[irPathKey].toString();

    if (json.hasProperty (spectrumPathKey))
        settings.spectrumSavePath = json[spectrumPathKey].toString();
}

void saveSettings (const PluginSettings& settings)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty (widthKey, settings.pluginWidth);
    object->setProperty (irPathKey, settings.irSavePath);
    object->setProperty (spectrumPathKey, settings.spectrumSavePath);

    // The var takes over the released object.
    const auto text = juce::JSON::toString (juce::var (object.release()), false, jsonDecimalPlaces);

    // The folders are checked again here because saving can happen long after loading, and the
    // folders may be gone by then.
    ensureSettingsFolders();
    writeWhole (settingsFile(), text);
}
