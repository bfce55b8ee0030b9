/*
 * Each of the three dialog actions goes through withChosenFile. It ignores a chosen file whose
 * name is empty, writes the file's parent folder into the given pluginSettings path and runs the
 * file operation. It then saves the settings and returns the operation's alert unchanged.
 */
#include "editor/ChosenFileActions.h"

#include "processor/PluginSettings.h"

namespace
{
template <typename Action>
std::optional<FileAlert> withChosenFile (const juce::File& chosen, juce::String& folder, Action action)
{
    if (chosen.getFileName().isEmpty())
        return std::nullopt;

    // The folder is written before the action runs, so it is remembered and saved even when the
    // action returns a failure alert.
    folder = chosen.getParentDirectory().getFullPathName();
    auto alert = action();
    saveSettings (pluginSettings);
    return alert;
}
} // namespace

std::optional<FileAlert> saveChosenSpectrum (const juce::File& chosen, SpectrumMatcher& engine,
                                             const std::vector<float>& values)
{
    // Saving and loading spectra share spectrumSavePath, so a load dialog opens where the last
    // save went, and the reverse.
    return withChosenFile (chosen, pluginSettings.spectrumSavePath,
                           [&] { return writeSpectrumFile (chosen, engine.sampleRate.load(), values); });
}

std::optional<FileAlert> loadChosenSpectrum (const juce::File& chosen, SpectrumMatcher& engine, SpectrumSide side)
{
    return withChosenFile (chosen, pluginSettings.spectrumSavePath,
                           [&] { return loadSpectrumFile (engine, side, chosen).alert; });
}

std::optional<FileAlert> exportChosenImpulseResponse (const juce::File& chosen, SpectrumMatcher& engine)
{
    return withChosenFile (chosen, pluginSettings.irSavePath,
                           [&] { return exportImpulseResponse (chosen, copyImpulseResponse (engine)); });
}
