// Feeds arbitrary bytes to the settings reader as the content of the file.
// A field may change only when the text names its key (literally, or through
// an escape); everything else must leave it exactly as it was.
#include "processor/PluginSettings.h"

#include <cstdlib>
#include <cstring>

namespace
{
bool contains (const uint8_t* data, size_t size, const char* text)
{
    return memmem (data, size, text, std::strlen (text)) != nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    PluginSettings settings;
    settings.pluginWidth = 777;
    settings.irSavePath = "unchanged-ir";
    settings.spectrumSavePath = "unchanged-spectrum";

    readSettingsData (juce::MemoryBlock (data, size), settings);

    const auto mayChange = [&] (const char* key) { return contains (data, size, key) || contains (data, size, "\\"); };

    if (! mayChange ("PluginWidth") && settings.pluginWidth != 777)
        std::abort();
    if (! mayChange ("IrSavePath") && settings.irSavePath != "unchanged-ir")
        std::abort();
    if (! mayChange ("SpectrumSavePath") && settings.spectrumSavePath != "unchanged-spectrum")
        std::abort();

    return 0;
}
