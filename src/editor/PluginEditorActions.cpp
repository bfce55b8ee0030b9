#include "editor/PluginEditor.h"

// The buttons are wired to these handlers; what each click does to the
// recording, the spectra, the view and the export is not built yet, so for
// now a click changes nothing.

void MurkwellAudioProcessorEditor::onTargetClicked() {}
void MurkwellAudioProcessorEditor::onSourceClicked() {}
void MurkwellAudioProcessorEditor::onClearTargetClicked() {}
void MurkwellAudioProcessorEditor::onClearSourceClicked() {}
void MurkwellAudioProcessorEditor::onViewToggleClicked() {}
void MurkwellAudioProcessorEditor::onSwapClicked() {}
void MurkwellAudioProcessorEditor::onExportClicked() {}
