#include "editor/PluginEditor.h"

#include "editor/CallbackFailures.h"
#include "editor/ChosenFileActions.h"
#include "processor/PluginSettings.h"

// The editor's file dialogs: ".spectrum" files from the record toggles' menus and
// the impulse-response export. The editor holds one dialog at a time; opening
// another destroys the pending one, whose callback then never runs. Message thread.

namespace
{
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting;
constexpr int openFlags = juce::FileBrowserComponent::openMode;
constexpr auto spectrumPatterns = "*.spectrum";

SpectrumSide sideOf (bool isSource) { return isSource ? SpectrumSide::source : SpectrumSide::target; }
} // namespace

std::unique_ptr<juce::FileChooser> MurkwellAudioProcessorEditor::makeFileChooser (const juce::String& title,
                                                                                 const juce::String& initialPath,
                                                                                 const juce::String& patterns)
{
    return outsideWorld->makeFileChooser (title, initialPath, patterns);
}

void MurkwellAudioProcessorEditor::launchFileChooser (const juce::String& title, const juce::String& initialPath,
                                                      const juce::String& patterns, int dialogFlags,
                                                      const char* failedTitle,
                                                      std::function<void (const juce::File&)> onClosed)
{
    // Neither opening the dialog nor what runs when it closes may throw into the
    // host: a failure in either is the operation's alert.
    runShowingFailure (*outsideWorld, this, failedTitle, [&]
    {
        fileChooser = makeFileChooser (title, initialPath, patterns);
        // The callback may hold the editor: the chooser that runs it goes with the editor.
        outsideWorld->launchFileChooser (*fileChooser, dialogFlags,
                                         [this, failedTitle, done = std::move (onClosed)] (const juce::File& chosen)
                                         { runShowingFailure (*outsideWorld, this, failedTitle, [&] { done (chosen); }); });
    });
}

void MurkwellAudioProcessorEditor::showAlertIfAny (const std::optional<FileAlert>& alert)
{
    if (alert)
        outsideWorld->showAlert (*alert, this);
}

void MurkwellAudioProcessorEditor::saveSpectrum (std::vector<float> values)
{
    launchFileChooser ("Save Spectrum", pluginSettings.spectrumSavePath, spectrumPatterns, saveFlags, spectrumNotSavedTitle,
                       [this, kept = std::move (values)] (const juce::File& chosen) { saveSpectrumFile (chosen, kept); });
}

void MurkwellAudioProcessorEditor::loadSpectrum (bool isSource)
{
    launchFileChooser ("Load Spectrum", pluginSettings.spectrumSavePath, spectrumPatterns, openFlags, spectrumNotLoadedTitle,
                       [this, isSource] (const juce::File& chosen) { loadSpectrumFile (chosen, isSource); });
}

void MurkwellAudioProcessorEditor::saveSpectrumFile (const juce::File& chosen, const std::vector<float>& values)
{
    showAlertIfAny (saveChosenSpectrum (chosen, audioProcessor.spectrumMatcher, values));
}

void MurkwellAudioProcessorEditor::loadSpectrumFile (const juce::File& chosen, bool isSource)
{
    showAlertIfAny (loadChosenSpectrum (chosen, audioProcessor.spectrumMatcher, sideOf (isSource)));
}

void MurkwellAudioProcessorEditor::onExportClicked()
{
    launchFileChooser ("Save Impulse Response", pluginSettings.irSavePath, "*.wav", saveFlags, exportFailedTitle,
                       [this] (const juce::File& chosen) { writeImpulseResponseFile (chosen); });
}

void MurkwellAudioProcessorEditor::writeImpulseResponseFile (const juce::File& chosen)
{
    showAlertIfAny (exportChosenImpulseResponse (chosen, audioProcessor.spectrumMatcher));
}
