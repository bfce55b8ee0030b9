/*
 * Builds and runs the editor window. The constructor first lays the children out at the design
 * size, styles them and binds them to parameters. It then wires the click handlers and starts the
 * timer. Next it resizes to the remembered width, and only at the end attaches to the processor's
 * refresh link. resized gives every child its fixed design rectangle under one scale transform,
 * and paint draws the stretched background around the plot. Label refreshes arrive either posted
 * through the shared RefreshTarget or as a pending flag the timer takes. Both run refreshLabels
 * under editorLock, which does nothing once destroying is set.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorSize.h"
#include "processor/PluginSettings.h"
#include "resources/EmbeddedFonts.h"
#include "resources/EmbeddedResources.h"
#include "widgets/FlatButtonColourIds.h"

#include <cmath>

namespace
{
juce::Colour rgb (int red, int green, int blue)
{
    // Each component is cast to uint8, so only 0 to 255 keep their meaning.
    return juce::Colour ((juce::uint8) red, (juce::uint8) green, (juce::uint8) blue);
}

const juce::Colour targetBlue = rgb (53, 126, 194);
const juce::Colour sourceOrange = rgb (229, 143, 45);
const juce::Colour alertRed = rgb (198, 64, 66);
const juce::Colour paleFill = rgb (240, 240, 240).withAlpha (0.7f);
const juce::Colour teal = rgb (54, 125, 147);
const juce::Colour statusRed = rgb (224, 64, 64);
const juce::Colour valueGrey = rgb (134, 134, 134);

constexpr float recordOnBrightening = 0.1f;
constexpr int largeToggleCornerSize = 27;
constexpr double knobLineThickness = 2.0;
constexpr int knobDragSensitivity = 500;

constexpr float valueFontHeight = 22.0f;
constexpr float statusFontHeight = 22.0f;
constexpr float sampleRateFontHeight = 26.0f;
constexpr float versionFontHeight = 22.0f; // in design units

constexpr int versionBoxFromRight = 200; // window pixels, at every width
constexpr int versionBoxWidth = 184;
constexpr float versionBoxHeight = 42.0f; // design units

// Also the rate at which the timer checks for pending label refreshes and a changed engine
// counter.
constexpr int refreshRateHz = 30;
constexpr int closingPauseMs = 100;

// Which parameter each value label shows: the knob beside it.
constexpr std::array<int, 8> valueLabelParameters { ParameterIndex::smooth,   ParameterIndex::lows,
                                                    ParameterIndex::highs,    ParameterIndex::amount,
                                                    ParameterIndex::irLength, ParameterIndex::samplerate,
                                                    ParameterIndex::gainTarget, ParameterIndex::gainSource };

// A peak up to 1.001 still reads as no clipping.
constexpr double clippingPeak = 1.001;

juce::Font labelFont (float height)
{
    return juce::Font (openSansRegular()).withHeight (height);
}

void styleLabel (juce::Label& label, juce::Colour colour, float height, juce::Justification justification)
{
    label.setColour (juce::Label::textColourId, colour);
    label.setFont (labelFont (height));
    label.setJustificationType (justification);
}

void styleToggle (FlatToggleButton& toggle, const char* offText, const char* onText, juce::Colour off, juce::Colour on)
{
    toggle.offText = offText;
    toggle.onText = onText;
    toggle.setColour (buttonOffColourId, off);
    toggle.setColour (buttonOnColourId, on);
}

// The old attachment in the slot, if any, goes after the new one has taken its place.
template <typename Attachment, typename Control>
void replaceAttachment (std::unique_ptr<Attachment>& slot, juce::AudioProcessorValueTreeState& state,
                        int parameterIndex, Control& control)
{
    // The parameter id and the attachment slot come from the same index, so the two cannot
    // disagree.
    auto attachment = std::make_unique<Attachment> (state, parameterIds[(size_t) parameterIndex], control);
    std::swap (slot, attachment);
}

void styleButton (FlatButton& button, const char* text, juce::Colour fill)
{
    button.setButtonText (text);
    button.setColour (buttonOnColourId, fill);
}
} // namespace

MurkwellAudioProcessorEditor::MurkwellAudioProcessorEditor (MurkwellAudioProcessor& owner,
                                                            std::unique_ptr<OutsideWorld> world)
    : juce::AudioProcessorEditor (owner),
      audioProcessor (owner),
      refreshTarget (std::make_shared<RefreshTarget>()),
      outsideWorld (std::move (world))
{
    // Held for the whole construction. juce::CriticalSection is re-entrant, so a nested lock on
    // this thread does not block.
    const juce::ScopedLock lock (editorLock);

    // Decoded once from embedded data; paint stretches it to the window size each time.
    backgroundImage = juce::ImageFileFormat::loadFrom (BinaryData::bg100_png, (size_t) BinaryData::bg100_pngSize);

    // The first layout runs at scale 1 and gives every child its bounds.
    setSize (editor_size::designWidth, editor_size::designHeight);

    // customLookAndFeel is a member, so the destructor must detach it before the members are
    // destroyed.
    setLookAndFeel (&customLookAndFeel);
    setOpaque (true);
    setPaintingIsUnclipped (true);

    // Must come before the size decision below, which reads pluginWidth.
    loadSettings (pluginSettings);

    styleControls();

    for (auto* child : std::initializer_list<juce::Component*> {
             &frequencyPlot, &targetButton, &sourceButton, &clearTargetButton, &clearSourceButton, &swapButton,
             &viewButton, &exportButton, &stereoButton, &outputLevelButton, &auditionButton, &liveFftButton })
        addAndMakeVisible (child);

    // knob maps 0–5 to the large knobs and 6 and 7 to the gain knobs.
    for (int k = 0; k < 8; ++k)
        addAndMakeVisible (knob (k));

    attachButton (outputLevelButton, ParameterIndex::outputLevel);
    attachButton (auditionButton, ParameterIndex::audition);
    attachButton (liveFftButton, ParameterIndex::live);
    attachButton (stereoButton, ParameterIndex::stereoIn);

    // Large knob k is bound to parameter k, so the order of rotaryKnobs must follow the parameter
    // order for 0 to 5.
    for (int k = 0; k < 6; ++k)
        attachSlider (rotaryKnobs[(size_t) k], k);

    attachSlider (gainTargetKnob, ParameterIndex::gainTarget);
    attachSlider (gainSourceKnob, ParameterIndex::gainSource);

    setUpLabels();

    // The window is still at the design size here, so this matches what resized gives at scale 1.
    cornerHandle.setBounds (getWidth() - editor_size::cornerHandleDesignSize,
                            getHeight() - editor_size::cornerHandleDesignSize,
                            editor_size::cornerHandleDesignSize,
                            editor_size::cornerHandleDesignSize);
    // The editor receives the handle's presses and drags to run the corner resize.
    cornerHandle.addMouseListener (this, false);
    addAndMakeVisible (cornerHandle);

    targetButton.onClick = [this] { onTargetClicked(); };
    sourceButton.onClick = [this] { onSourceClicked(); };
    clearTargetButton.onClick = [this] { onClearTargetClicked(); };
    clearSourceButton.onClick = [this] { onClearSourceClicked(); };
    viewButton.onClick = [this] { onViewToggleClicked(); };
    exportButton.onClick = [this] { onExportClicked(); };
    swapButton.onClick = [this] { onSwapClicked(); };

    // Right clicks on the record toggles open their spectrum menus.
    targetButton.addMouseListener (this, false);
    sourceButton.addMouseListener (this, false);

    // Set before the first refresh is posted, so that queued call finds the editor.
    refreshTarget->editor = this;
    refreshLabelsAsync();

    // Timer callbacks and posted messages run on this thread, after the constructor.
    startTimerHz (refreshRateHz);

    // timerCallback dereferences this without a null check, so it must be set before the first
    // tick.
    frequencyPlot.matcher = &audioProcessor.spectrumMatcher;

    // The remembered width as a corner drag would leave it: a width stored
    // before any drag (365) or a damaged one would open an unusable window.
    // The settings keep the stored value until the user drags the corner.
    const auto width = editor_size::allowedWidth (pluginSettings.pluginWidth,
                                                  outsideWorld->primaryDisplayUserAreaHeight());
    // This second setSize reruns resized at the final scale for the chosen width.
    setSize (width, editor_size::heightForWidth (width));

    repaint();

    // Last: from now on the processor's refreshes reach this editor.
    audioProcessor.editorRefreshLink.attach (*this);
}

MurkwellAudioProcessorEditor::~MurkwellAudioProcessorEditor()
{
    // First: no thread can reach this editor any more, and nothing queued will.
    audioProcessor.editorRefreshLink.detach();
    // Queued refresh lambdas still share the RefreshTarget; with its editor null they do nothing.
    refreshTarget->editor = nullptr;

    // From here on, any refreshLabels that reaches the lock returns without touching the labels.
    destroying = true;
    stopTimer();

    // Lets a paint or a refresh that a host runs on its way out finish first.
    juce::Thread::sleep (closingPauseMs);

    // Waits for a timerCallback or refreshLabels that still holds the lock before the
    // look-and-feel is removed.
    const juce::ScopedLock lock (editorLock);
    // JUCE asserts if a look-and-feel is destroyed while a component still uses it, and
    // customLookAndFeel goes with the members.
    setLookAndFeel (nullptr);
}

juce::Slider& MurkwellAudioProcessorEditor::knob (int k)
{
    // 0–5 pick the large knobs, 6 the target gain knob and 7 the source gain knob.
    if (k < 6)
        return rotaryKnobs[(size_t) k];

    return k == 6 ? gainTargetKnob : gainSourceKnob;
}

void MurkwellAudioProcessorEditor::styleControls()
{
    // The record toggles show the side's name when off and <REC> when on, in a slightly brighter
    // fill.
    styleToggle (targetButton, "TARGET", "<REC>", targetBlue, targetBlue.brighter (recordOnBrightening));
    styleToggle (sourceButton, "SOURCE", "<REC>", sourceOrange, sourceOrange.brighter (recordOnBrightening));
    styleButton (clearTargetButton, "X", alertRed.withAlpha (0.7f));
    styleButton (clearSourceButton, "X", alertRed.withAlpha (0.7f));
    styleButton (swapButton, "< SWAP >", paleFill);
    swapButton.setColour (buttonTextColourId, teal);
    // The same text in both states: only the faint or full red fill shows whether Live is on, and
    // likewise for Audition below.
    styleToggle (liveFftButton, "LIVE FFT", "LIVE FFT", alertRed.withAlpha (0.3f), alertRed);
    liveFftButton.cornerSize = largeToggleCornerSize;
    // The same fill in both states, so only the text tells the views apart, and the same holds for
    // the output level toggle.
    styleToggle (viewButton, "SPECTRUM", "IR", paleFill, paleFill);
    viewButton.setColour (buttonTextColourId, teal);
    styleButton (exportButton, "EXPORT", teal.withAlpha (0.7f));
    styleToggle (outputLevelButton, "UNITY", "NORMALIZE", teal.withAlpha (0.7f), teal.withAlpha (0.7f));
    styleToggle (auditionButton, "AUDITION IR", "AUDITION IR", alertRed.withAlpha (0.3f), alertRed);
    auditionButton.cornerSize = largeToggleCornerSize;

    for (auto& large : rotaryKnobs)
        large.lineThickness = knobLineThickness;

    gainTargetKnob.lineThickness = knobLineThickness;
    gainSourceKnob.lineThickness = knobLineThickness;
}

void MurkwellAudioProcessorEditor::setUpLabels()
{
    for (auto* status : { &clippingLabel, &samplerateMismatchLabel })
    {
        styleLabel (*status, statusRed, statusFontHeight, juce::Justification::centred);
        addAndMakeVisible (status);
    }

    styleLabel (sampleRateLabel, juce::Colours::black.withAlpha (0.4f), sampleRateFontHeight,
                juce::Justification::centredLeft);
    addAndMakeVisible (sampleRateLabel);

    // After the first layout, which gave the large knobs a sensitivity of their own.
    for (int k = 0; k < 8; ++k)
    {
        knob (k).setMouseDragSensitivity (knobDragSensitivity);
        auto& label = valueLabels[(size_t) k];
        // A placeholder until the refresh posted by the constructor replaces it.
        label.setText ("----", juce::sendNotificationAsync);
        styleLabel (label, valueGrey, valueFontHeight, juce::Justification::centred);
        addAndMakeVisible (label);
    }

    // Each gain label is justified toward its knob: label 6 starts at 272, right of the knob
    // ending at 264, and label 7 ends at 746, left of the knob at 754.
    valueLabels[6].setJustificationType (juce::Justification::centredLeft);
    valueLabels[7].setJustificationType (juce::Justification::centredRight);

    for (auto* gainLabel : { &valueLabels[6], &valueLabels[7] })
        gainLabel->setColour (juce::Label::textColourId, juce::Colours::black.withAlpha (0.45f));
}

//==============================================================================
void MurkwellAudioProcessorEditor::resized()
{
    // Design-canvas rectangles, matched by index to the children array below, so both lists must
    // keep the same order.
    const juce::Rectangle<int> design[] = {
        { 32, 130, 954, 598 },  // frequencyPlot
        { 32, 74, 140, 38 },    // targetButton
        { 846, 74, 140, 38 },   // sourceButton
        { 180, 74, 38, 38 },    // clearTargetButton
        { 800, 74, 38, 38 },    // clearSourceButton
        { 439, 74, 140, 38 },   // swapButton
        { 1085, 460, 200, 54 }, // liveFftButton
        { 1072, 74, 140, 38 },  // viewButton
        { 1228, 74, 140, 38 },  // exportButton
        { 0, 0, 60, 40 },       // stereoButton
        { 1204, 259, 140, 38 }, // outputLevelButton
        { 1085, 550, 200, 54 }, // auditionButton
        { 1020, 139, 60, 70 },  // rotaryKnobs
        { 1110, 139, 60, 70 },
        { 1200, 139, 60, 70 },
        { 1290, 139, 60, 70 },
        { 1020, 249, 60, 70 },
        { 1110, 249, 60, 70 },
        { 226, 74, 38, 38 },    // gainTargetKnob
        { 754, 74, 38, 38 },    // gainSourceKnob
        { 1004, 214, 90, 26 },  // valueLabels
        { 1094, 214, 90, 26 },
        { 1184, 214, 90, 26 },
        { 1274, 214, 90, 26 },
        { 1004, 324, 90, 26 },
        { 1094, 324, 90, 26 },
        { 272, 74, 100, 38 },
        { 646, 74, 100, 38 },
        { 1204, 325, 140, 38 }, // clippingLabel
        { 1085, 515, 200, 38 }, // samplerateMismatchLabel
        { 60, 0, 200, 40 },     // sampleRateLabel
    };

    juce::Component* const children[] = {
        &frequencyPlot, &targetButton, &sourceButton, &clearTargetButton, &clearSourceButton, &swapButton,
        &liveFftButton, &viewButton, &exportButton, &stereoButton, &outputLevelButton, &auditionButton,
        &rotaryKnobs[0], &rotaryKnobs[1], &rotaryKnobs[2], &rotaryKnobs[3], &rotaryKnobs[4], &rotaryKnobs[5],
        &gainTargetKnob, &gainSourceKnob,
        &valueLabels[0], &valueLabels[1], &valueLabels[2], &valueLabels[3],
        &valueLabels[4], &valueLabels[5], &valueLabels[6], &valueLabels[7],
        &clippingLabel, &samplerateMismatchLabel, &sampleRateLabel,
    };
    // Catches a count mismatch at compile time, but not two entries in the wrong order.
    static_assert (std::size (design) == std::size (children), "one rectangle per child");

    const auto w = getWidth();
    const auto h = getHeight();
    // For example, a width of 700 gives a scale of 0.5.
    const auto s = editor_size::scaleForWidth (w);

    for (size_t i = 0; i < std::size (children); ++i)
    {
        // Bounds stay in design units and the transform scales them, so each child lays itself out
        // at design size. At scale 0.5 the plot at (32, 130) appears at (16, 65).
        children[i]->setBounds (design[i]);
        children[i]->setTransform (juce::AffineTransform::scale (s));
    }

    // The handle stays in window pixels so that it is always under the real corner.
    const auto e = (int) (s * (float) editor_size::cornerHandleDesignSize);
    cornerHandle.setSize (e, e);
    cornerHandle.setBounds (w - e, h - e, e, e);
}

void MurkwellAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = editor_size::scaleForWidth (w);

    // The plot is opaque and repaints up to 30 times a second; at any scale but
    // 1 JUCE would draw the stretched picture under it every time. Leave out
    // the whole pixels that the plot surely covers.
    const auto plotArea = getLocalArea (&frequencyPlot, frequencyPlot.getLocalBounds().toFloat());
    // Near edges are rounded up and far edges down, so partly covered pixels stay in the clip and
    // no gap shows at the plot's border.
    const auto left = (int) std::ceil (plotArea.getX()), top = (int) std::ceil (plotArea.getY());
    g.excludeClipRegion ({ left, top, (int) std::floor (plotArea.getRight()) - left,
                           (int) std::floor (plotArea.getBottom()) - top });

    // Stretches the whole image to the window; the region excluded above keeps it from being drawn
    // under the plot.
    g.drawImage (backgroundImage, 0, 0, w, h, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());

    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.setFont (labelFont (s * versionFontHeight));
    // The box sits a fixed 200 window pixels from the right, while its height and font scale with
    // s.
    g.drawText (juce::String ("v") + JucePlugin_VersionString + " (Alpha)", w - versionBoxFromRight, 0,
                versionBoxWidth, (int) (s * versionBoxHeight), juce::Justification::centredRight, false);
}

//==============================================================================
void MurkwellAudioProcessorEditor::setScaleFactor (float)
{
    // The window's size follows its own width alone, whatever scale the host reports.
    juce::AudioProcessorEditor::setScaleFactor (1.0f);
    // Forcing 1 whatever the host asks for keeps resized as the only place where scaling happens.
    repaint();
}

void MurkwellAudioProcessorEditor::visibilityChanged()
{
    // The argument is ignored anyway; this reapplies scale 1 whenever the window is shown or
    // hidden.
    setScaleFactor (1.0f);
}

void MurkwellAudioProcessorEditor::timerCallback()
{
    // refreshLabels takes the same lock again inside this call, which the re-entrant
    // CriticalSection allows.
    const juce::ScopedLock lock (editorLock);

    // Requests from the audio thread arrive only as this flag, so they show up at most one tick
    // later, about 33 ms at 30 Hz.
    if (audioProcessor.editorRefreshLink.takePendingRefresh())
        refreshLabels();

    // Repaints only when the engine's counter differs from the one the last paint read, so an idle
    // engine costs no repaints.
    if (frequencyPlot.matcher->changeCounter.load() != frequencyPlot.lastDrawnCounter)
        frequencyPlot.repaint();
}

void MurkwellAudioProcessorEditor::refreshLabelsAsync()
{
    // The shared_ptr is captured by value, so the null check below always reads memory that is
    // still alive, even after the editor is gone.
    juce::MessageManager::callAsync ([target = refreshTarget]
                                     {
                                         if (target->editor != nullptr)
                                             target->editor->refreshLabels();
                                     });
}

void MurkwellAudioProcessorEditor::refreshLabels()
{
    const juce::ScopedLock lock (editorLock);

    // Set by the destructor; a refresh that was already waiting on the lock stops here.
    if (destroying)
        return;

    for (size_t k = 0; k < valueLabels.size(); ++k)
        valueLabels[k].setText (audioProcessor.getParameterDisplayText (valueLabelParameters[k]),
                                juce::sendNotificationAsync);

    auto& engine = audioProcessor.spectrumMatcher;

    // Compared in double: a peak of 1.0005 shows nothing, while 1.002 shows "Clipping".
    clippingLabel.setText ((double) engine.irPeak.load() > clippingPeak ? "Clipping" : "",
                           juce::sendNotificationAsync);

    // A NaN rate compares unequal, and so shows the mismatch.
    const auto rateMatches = (double) engine.irSampleRate.load() == audioProcessor.getSampleRate();
    samplerateMismatchLabel.setText (rateMatches ? "" : "Samplerate Mismatch", juce::sendNotificationAsync);

    // One decimal place: 44100 Hz reads "44.1KHz".
    sampleRateLabel.setText (juce::String ((float) engine.sampleRate.load() / 1000.0f, 1) + "KHz",
                             juce::sendNotificationAsync);
}

//==============================================================================
void MurkwellAudioProcessorEditor::attachSlider (juce::Slider& slider, int parameterIndex)
{
    // The slot is chosen by parameter index, so a parameter holds at most one slider binding, and
    // attaching again replaces the earlier one.
    replaceAttachment (sliderAttachments[(size_t) parameterIndex], audioProcessor.parameters, parameterIndex, slider);
    // The editor also hears this control's mouse events.
    slider.addMouseListener (this, false);
}

void MurkwellAudioProcessorEditor::attachButton (juce::Button& button, int parameterIndex)
{
    // Buttons use their own array, so one index can hold both a slider binding and a button
    // binding.
    replaceAttachment (buttonAttachments[(size_t) parameterIndex], audioProcessor.parameters, parameterIndex, button);
    button.addMouseListener (this, false);
}
