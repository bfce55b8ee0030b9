#include "editor/PluginEditor.h"

#include "engine/EngineConstants.h"

// The click actions of the record toggles, the "X" buttons, the view toggle and
// "< SWAP >". Message thread.

namespace
{
// Lowering the plot's last drawn counter makes the next timer tick repaint it
// even when the engine has not changed.
constexpr int forcedRepaintStep = 100;

void setParameterOff (MurkwellAudioProcessor& processor, int index)
{
    processor.getParameterByIndex (index).setValueNotifyingHost (0.0f);
}
} // namespace

void MurkwellAudioProcessorEditor::onTargetClicked() { onRecordClicked (SpectrumSide::target); }
void MurkwellAudioProcessorEditor::onSourceClicked() { onRecordClicked (SpectrumSide::source); }

void MurkwellAudioProcessorEditor::onRecordClicked (SpectrumSide side)
{
    const auto isTarget = side == SpectrumSide::target;
    auto& clicked = isTarget ? targetButton : sourceButton;
    auto& other = isTarget ? sourceButton : targetButton;
    auto& engine = audioProcessor.spectrumMatcher;

    // JUCE has already flipped the toggle: its state is the one the user asked for.
    setParameterOff (audioProcessor, ParameterIndex::audition);
    auditionButton.setEnabled (! clicked.getToggleState());
    setParameterOff (audioProcessor, ParameterIndex::live);
    liveFftButton.setEnabled (! clicked.getToggleState());

    // Through the restart request, so that a block capturing right now cannot
    // carry its old position past the reset.
    const auto on = clicked.getToggleState();
    engine.restartCapture();
    (isTarget ? engine.recordTarget : engine.recordSource).store (on);
    (isTarget ? engine.recordSource : engine.recordTarget).store (false);

    frequencyPlot.showImpulseResponse = false;
    frequencyPlot.lastDrawnCounter -= forcedRepaintStep;

    other.setToggleState (false, juce::dontSendNotification);
    viewButton.setToggleState (false, juce::dontSendNotification);
}

void MurkwellAudioProcessorEditor::onClearTargetClicked() { clearSpectrum (SpectrumSide::target); }
void MurkwellAudioProcessorEditor::onClearSourceClicked() { clearSpectrum (SpectrumSide::source); }

void MurkwellAudioProcessorEditor::clearSpectrum (SpectrumSide side)
{
    auto& engine = audioProcessor.spectrumMatcher;
    const std::lock_guard<std::mutex> lock (engine.mutex);

    auto& sum = side == SpectrumSide::target ? engine.targetSum : engine.sourceSum;
    sum.fill (0.0f);
    (side == SpectrumSide::target ? engine.targetBlockCount : engine.sourceBlockCount) = 0;

    // No rebuild: the playing filter stays until something else asks for one.
    engine.computeCorrectionCurve();
    engine.retryFailedDesign();
    engine.changeCounter.fetch_add (1);
}

void MurkwellAudioProcessorEditor::onViewToggleClicked()
{
    frequencyPlot.showImpulseResponse = viewButton.getToggleState();
    frequencyPlot.lastDrawnCounter -= forcedRepaintStep;
}

void MurkwellAudioProcessorEditor::onSwapClicked()
{
    audioProcessor.spectrumMatcher.swapSpectra();

    // Both read before either knob moves. The knobs hand their new values to the
    // parameters when their asynchronous notifications arrive.
    const auto targetGain = audioProcessor.getParameterByIndex (ParameterIndex::gainTarget).getValue();
    const auto sourceGain = audioProcessor.getParameterByIndex (ParameterIndex::gainSource).getValue();
    gainTargetKnob.setValue (sourceGain, juce::sendNotificationAsync);
    gainSourceKnob.setValue (targetGain, juce::sendNotificationAsync);
}
