#include "editor/PluginEditor.h"

#include "editor/CallbackFailures.h"
#include "editor/EditorSize.h"
#include "processor/PluginSettings.h"

// The editor's mouse handlers: the corner drag, the title strip's link to the
// product's web page and the record toggles' right-click menus. They see the
// editor's own surface and the controls it listens to. Message thread.

namespace
{
enum MenuItem
{
    loadSpectrumItem = 1,
    saveSpectrumItem = 2
};

// The maker's web page, as the plug-in's factory reports it to hosts.
const juce::URL productPage { JucePlugin_ManufacturerWebsite };
} // namespace

void MurkwellAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;

    setMouseCursor (editor_size::isInTitleStrip (e.x, e.y, getWidth()) ? juce::MouseCursor::PointingHandCursor
                                                                        : juce::MouseCursor::NormalCursor);
}

void MurkwellAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // The press itself does not toggle a record button: only a left release clicks one.
    if (e.eventComponent == &targetButton && e.mods.isRightButtonDown())
        showSpectrumMenu (SpectrumSide::target);

    if (e.eventComponent == &sourceButton && e.mods.isRightButtonDown())
        showSpectrumMenu (SpectrumSide::source);

    if (e.eventComponent == &cornerHandle)
    {
        resizing = true;
        dragStartWidth = getWidth();
    }

    if (e.eventComponent == this && juce::ModifierKeys::currentModifiers.isLeftButtonDown()
        && editor_size::isInTitleStrip (e.x, e.y, getWidth()))
        outsideWorld->openWebPage (productPage);
}

void MurkwellAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! resizing)
        return;

    // Square steps along the diagonal: whichever way the pointer went further wins.
    const auto wanted = dragStartWidth + std::max (e.getDistanceFromDragStartX(), e.getDistanceFromDragStartY());
    const auto width = editor_size::allowedWidth (wanted, outsideWorld->primaryDisplayUserAreaHeight());
    setSize (width, editor_size::heightForWidth (width));
    repaint();
}

void MurkwellAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    const auto wasResizing = resizing;
    resizing = false;
    dragStartWidth = 0;

    if (! wasResizing)
        return;

    pluginSettings.pluginWidth = getWidth();
    saveSettings (pluginSettings);
}

//==============================================================================
void MurkwellAudioProcessorEditor::showSpectrumMenu (SpectrumSide side)
{
    juce::PopupMenu menu;
    menu.addItem (loadSpectrumItem, "Load Spectrum");
    // A side with nothing recorded has no average to save.
    menu.addItem (saveSpectrumItem, "Save Spectrum", hasRecordedSpectrum (audioProcessor.spectrumMatcher, side));

    // A menu still open when the editor goes gets 0 and must not reach it.
    outsideWorld->showMenu (menu, [editor = juce::Component::SafePointer<MurkwellAudioProcessorEditor> (this),
                                   side] (int result)
                            {
                                if (editor == nullptr)
                                    return;

                                if (side == SpectrumSide::target)
                                    editor->onTargetMenuResult (result);
                                else
                                    editor->onSourceMenuResult (result);
                            });
}

void MurkwellAudioProcessorEditor::onTargetMenuResult (int result) { onMenuResult (SpectrumSide::target, result); }
void MurkwellAudioProcessorEditor::onSourceMenuResult (int result) { onMenuResult (SpectrumSide::source, result); }

void MurkwellAudioProcessorEditor::onMenuResult (SpectrumSide side, int result)
{
    if (result == loadSpectrumItem)
        loadSpectrum (side == SpectrumSide::source);
    else if (result == saveSpectrumItem) // the values as they are now, copied before the dialog opens
        runShowingFailure (*outsideWorld, this, spectrumNotSavedTitle,
                           [&] { saveSpectrum (spectrumToSave (audioProcessor.spectrumMatcher, side)); });
}
