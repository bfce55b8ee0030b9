#pragma once

#include "editor/ImpulseResponseExport.h"
#include "editor/SpectrumFile.h"

// What the editor does when one of its file dialogs closes, given the chosen file
// (juce::FileChooser::getResult()); the dialog callbacks pass it on and show the
// alert returned, if any. A cancelled dialog gives a file without a name: nothing
// happens. Otherwise the chosen file's folder is remembered in `pluginSettings`
// and "Settings.json" is saved, whether or not the file operation succeeded.
// Message thread; the engine's mutex must not be held.

// "Save Spectrum": the values taken when the menu item was chosen (spectrumToSave),
// under the engine's `sampleRate` as it is now. Remembers `spectrumSavePath`.
std::optional<FileAlert> saveChosenSpectrum (const juce::File& chosen, SpectrumMatcher& engine,
                                             const std::vector<float>& values);

// "Load Spectrum" into one side. Remembers `spectrumSavePath`.
std::optional<FileAlert> loadChosenSpectrum (const juce::File& chosen, SpectrumMatcher& engine, SpectrumSide side);

// "EXPORT": the engine's current impulse response. Remembers `irSavePath`.
std::optional<FileAlert> exportChosenImpulseResponse (const juce::File& chosen, SpectrumMatcher& engine);
