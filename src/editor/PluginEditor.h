#pragma once

#include "editor/FrequencyPlot.h"
#include "editor/OutsideWorld.h"
#include "editor/SpectrumFile.h"
#include "processor/PluginProcessor.h"
#include "widgets/CornerHandleTw.h"
#include "widgets/CustomLookAndFeel.h"
#include "widgets/FlatButton.h"
#include "widgets/FlatToggleButton.h"
#include "widgets/RotaryKnobSmall.h"
#include "widgets/RotaryKnobTw.h"
#include "widgets/StereoButton.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The plug-in's editor window. Laid out on a 1400 x 760 design canvas: every
// child but the corner handle has a constant rectangle there and is drawn
// through one uniform scale, width / 1400, so the whole window follows its
// width; the height is always derived from it.
//
// Threads: everything runs on the message thread except refreshLabelsAsync,
// which the processor calls from the worker (and the message thread) and which
// only posts. Refreshes asked for on the audio thread arrive as a pending flag
// that the timer takes.
class MurkwellAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Timer,
                                     private EditorRefreshLink::Target
{
public:
    explicit MurkwellAudioProcessorEditor (MurkwellAudioProcessor& owner,
                                           std::unique_ptr<OutsideWorld> world = std::make_unique<OutsideWorld>());
    ~MurkwellAudioProcessorEditor() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setScaleFactor (float newScale) override;
    void timerCallback() override;

    // Any thread: posts one refreshLabels to the message thread. A refresh that
    // runs after the editor has gone does nothing.
    void refreshLabelsAsync() override;

    // Message thread: the value labels, "Clipping", "Samplerate Mismatch" and the host rate.
    void refreshLabels();

    void attachSlider (juce::Slider& slider, int parameterIndex);
    void attachButton (juce::Button& button, int parameterIndex);

    // The click actions of the buttons. A click on "TARGET" or "SOURCE" starts or
    // stops that side's recording; "Audition" and "Live" go off with every one.
    void onTargetClicked();
    void onSourceClicked();
    void onClearTargetClicked();
    void onClearSourceClicked();
    void onViewToggleClicked();
    void onSwapClicked();
    void onExportClicked();

    // The corner drag, the title strip's link and the record toggles' right-click
    // menus. The editor also listens to the record toggles, the corner handle and
    // every bound control.
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // The spectrum menus' choices: 1 "Load Spectrum", 2 "Save Spectrum", 0 dismissed.
    void onTargetMenuResult (int result);
    void onSourceMenuResult (int result);

    // The one factory of the editor's file dialogs (through the outside world).
    std::unique_ptr<juce::FileChooser> makeFileChooser (const juce::String& title, const juce::String& initialPath,
                                                        const juce::String& patterns);

    // Opens the save dialog for these values (8192, or none for a side with
    // nothing recorded), which it keeps until a file is chosen.
    void saveSpectrum (std::vector<float> values);
    // Opens the load dialog for one side.
    void loadSpectrum (bool isSource);

    // What happens when a dialog closes, with the chosen file (a file without a
    // name when it was cancelled).
    void saveSpectrumFile (const juce::File& chosen, const std::vector<float>& values);
    void loadSpectrumFile (const juce::File& chosen, bool isSource);
    void writeImpulseResponseFile (const juce::File& chosen);

    // Members in this order on purpose: it fixes construction and, reversed,
    // destruction. The attachments go before the controls they bind, and the
    // corner handle goes first.
    std::unique_ptr<juce::FileChooser> fileChooser; // the one open file dialog; a new one replaces it
    MurkwellAudioProcessor& audioProcessor;

    // Queued refreshes reach the editor through this; it is null once the editor goes.
    struct RefreshTarget
    {
        MurkwellAudioProcessorEditor* editor = nullptr; // message thread only
    };
    const std::shared_ptr<RefreshTarget> refreshTarget;
    const std::unique_ptr<OutsideWorld> outsideWorld;

    juce::CriticalSection editorLock;
    CustomLookAndFeel customLookAndFeel;
    juce::WavAudioFormat wavFormat;
    FrequencyPlot frequencyPlot;
    FlatToggleButton targetButton;
    FlatToggleButton sourceButton;
    FlatButton clearTargetButton;
    FlatButton clearSourceButton;
    FlatButton swapButton;
    FlatToggleButton liveFftButton;
    FlatToggleButton viewButton;
    FlatButton exportButton;
    StereoButton stereoButton;
    FlatToggleButton outputLevelButton;
    FlatToggleButton auditionButton;
    std::array<RotaryKnobTw, 6> rotaryKnobs;
    RotaryKnobSmall gainTargetKnob;
    RotaryKnobSmall gainSourceKnob;
    std::array<juce::Label, 8> valueLabels;
    juce::Label clippingLabel;
    juce::Label samplerateMismatchLabel;
    juce::Label sampleRateLabel;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numParameters> sliderAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, numParameters> buttonAttachments;
    bool destroying = false;
    bool resizing = false;    // from a press on the corner handle to the next release
    int dragStartWidth = 0;   // the width at that press
    juce::Image backgroundImage;
    CornerHandleTw cornerHandle;

private:
    void onRecordClicked (SpectrumSide side);
    void clearSpectrum (SpectrumSide side);
    void showSpectrumMenu (SpectrumSide side);
    void onMenuResult (SpectrumSide side, int result);
    void launchFileChooser (const juce::String& title, const juce::String& initialPath, const juce::String& patterns,
                            int dialogFlags, const char* failedTitle, std::function<void (const juce::File&)> onClosed);
    void showAlertIfAny (const std::optional<FileAlert>& alert);

    void styleControls();
    void setUpLabels();
    juce::Slider& knob (int k);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MurkwellAudioProcessorEditor)
};
