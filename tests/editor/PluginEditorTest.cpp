/*
 * Tests the plugin editor: how it opens from the processor, its layout at each opening width, its
 * parameter bindings, its label texts, its plot repaints, its refresh routes and its painting.
 * OpenEditor builds a processor and its editor, taking an optional remembered width and display
 * height. Each child keeps its design rectangle as bounds and is scaled by a uniform transform of
 * width / 1400. The corner handle is the exception: it is laid out in final pixels. Refreshes
 * reach the labels in three ways: queued by the constructor, through a pending flag read by
 * timerCallback, or posted by refreshLabelsAsync.
 */
#include "editor/EditorTesting.h"

#include "support/MessagePump.h"
#include "support/RepaintCounter.h"
#include "support/StoppedWorker.h"

#include <gtest/gtest.h>

namespace
{
// The design rectangles, in the order of the editor's children that have one.
struct Placed
{
    // Used only in failure messages, so a wrong rectangle names its child.
    const char* name;
    // Unscaled bounds at the full 1400-pixel width; the editor applies its scale through each
    // child's transform, not these bounds.
    juce::Rectangle<int> design;
};

// Index i must match the editor's child i, and the editor must have exactly one more child, the
// corner handle, or the layout test's count assertion fails first.
const Placed designRectangles[] = {
    { "frequencyPlot", { 32, 130, 954, 598 } },      { "targetButton", { 32, 74, 140, 38 } },
    { "sourceButton", { 846, 74, 140, 38 } },        { "clearTargetButton", { 180, 74, 38, 38 } },
    { "clearSourceButton", { 800, 74, 38, 38 } },    { "swapButton", { 439, 74, 140, 38 } },
    { "viewButton", { 1072, 74, 140, 38 } },         { "exportButton", { 1228, 74, 140, 38 } },
    { "stereoButton", { 0, 0, 60, 40 } },            { "outputLevelButton", { 1204, 259, 140, 38 } },
    { "auditionButton", { 1085, 550, 200, 54 } },    { "liveFftButton", { 1085, 460, 200, 54 } },
    { "rotaryKnobs[0]", { 1020, 139, 60, 70 } },     { "rotaryKnobs[1]", { 1110, 139, 60, 70 } },
    { "rotaryKnobs[2]", { 1200, 139, 60, 70 } },     { "rotaryKnobs[3]", { 1290, 139, 60, 70 } },
    { "rotaryKnobs[4]", { 1020, 249, 60, 70 } },     { "rotaryKnobs[5]", { 1110, 249, 60, 70 } },
    { "gainTargetKnob", { 226, 74, 38, 38 } },       { "gainSourceKnob", { 754, 74, 38, 38 } },
    { "clippingLabel", { 1204, 325, 140, 38 } },     { "samplerateMismatchLabel", { 1085, 515, 200, 38 } },
    { "sampleRateLabel", { 60, 0, 200, 40 } },       { "valueLabels[0]", { 1004, 214, 90, 26 } },
    { "valueLabels[1]", { 1094, 214, 90, 26 } },     { "valueLabels[2]", { 1184, 214, 90, 26 } },
    { "valueLabels[3]", { 1274, 214, 90, 26 } },     { "valueLabels[4]", { 1004, 324, 90, 26 } },
    { "valueLabels[5]", { 1094, 324, 90, 26 } },     { "valueLabels[6]", { 272, 74, 100, 38 } },
    { "valueLabels[7]", { 646, 74, 100, 38 } },
};

// The rotary knobs in array order, then the two gain knobs.
std::vector<juce::Slider*> knobs (MurkwellAudioProcessorEditor& e)
{
    std::vector<juce::Slider*> all;
    for (auto& k : e.rotaryKnobs)
        all.push_back (&k);
    all.push_back (&e.gainTargetKnob);
    all.push_back (&e.gainSourceKnob);
    return all;
}
} // namespace

// The editor is held in a unique_ptr, so it is deleted before the processor when the scope ends.
TEST (Editor, CreateEditorOpensThisEditor)
{
    ScopedHome home;
    MurkwellAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    EXPECT_NE (dynamic_cast<MurkwellAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
}

// Opening width is the remembered width clamped to 900..1400, and lower still when the display is
// short; height and corner size follow from the width with truncation.
TEST (Editor, LayoutAtEveryOpeningWidth)
{
    struct Case
    {
        // The width read from pluginSettings, which opening must leave unchanged.
        int remembered;
        // nullopt means no display is known.
        std::optional<int> displayHeight;
        int width, height, corner;
    };

    // Height is floor(760 * w / 1400) and corner is floor(24 * w / 1400). For w = 1200 that gives
    // floor(651.4) = 651 and floor(20.57) = 20. A 700-pixel display gives w = 1160, height
    // floor(629.7) = 629 and corner floor(19.9) = 19.
    const Case cases[] = {
        { 1400, 1080, 1400, 760, 24 },
        { 1200, 1080, 1200, 651, 20 },
        { 900, 1080, 900, 488, 15 },
        { 1399, 1080, 1399, 759, 23 },
        { 365, 1080, 900, 488, 15 },    // before any drag: opens as a drag would leave it
        { 0, 1080, 900, 488, 15 },      // a damaged width
        { 99999, 1080, 1400, 760, 24 },
        { 1400, 700, 1160, 629, 19 },   // the screen limit
        { 1400, std::nullopt, 1400, 760, 24 },
        { 1400, 0, 1400, 760, 24 },     // a display too small for any editor counts as none
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("remembered ") + juce::String (c.remembered));
        OpenEditor open (c.remembered, c.displayHeight);
        auto& e = *open.editor;
        // One scale factor for both axes, so children keep their design aspect ratio.
        const auto s = (float) c.width / 1400.0f;

        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_EQ (pluginSettings.pluginWidth, c.remembered) << "the stored width stays as it was";

        // Every child but the corner handle: its design rectangle, scaled.
        ASSERT_EQ (e.getNumChildComponents(), (int) std::size (designRectangles) + 1);
        for (int i = 0; i < (int) std::size (designRectangles); ++i)
        {
            const auto* child = e.getChildComponent (i);
            EXPECT_EQ (child->getBounds(), designRectangles[i].design) << designRectangles[i].name;
            EXPECT_TRUE (child->getTransform() == juce::AffineTransform::scale (s)) << designRectangles[i].name;
        }

        // The handle must be the last child; its bounds sit flush with the bottom-right corner in
        // real pixels with no transform, so its size follows the corner column rather than s.
        EXPECT_EQ (&e.cornerHandle, e.getChildComponent ((int) std::size (designRectangles)));
        EXPECT_EQ (e.cornerHandle.getBounds(),
                   juce::Rectangle<int> (c.width - c.corner, c.height - c.corner, c.corner, c.corner));
        EXPECT_TRUE (e.cornerHandle.getTransform().isIdentity());

        // Sensitivity stays 500 at every width, so a drag of the same distance moves a knob
        // equally whatever the scale.
        for (auto* k : knobs (e))
            EXPECT_EQ (k->getMouseDragSensitivity(), 500);
    }
}

// Checks both directions: parameter to control, and control to parameter. Each parameter has
// exactly one attachment.
TEST (Editor, ControlsAreBoundToTheirParameters)
{
    OpenEditor open;
    auto& p = open.processor;
    auto& e = *open.editor;

    // Normalised values. The checks follow without pumping messages, so the controls must already
    // show the change.
    p.getParameterByIndex (ParameterIndex::amount).setValueNotifyingHost (0.25f);
    p.getParameterByIndex (ParameterIndex::gainSource).setValueNotifyingHost (0.75f);
    p.getParameterByIndex (ParameterIndex::live).setValueNotifyingHost (1.0f);
    EXPECT_EQ (e.rotaryKnobs[3].getValue(), 0.25);
    EXPECT_EQ (e.gainSourceKnob.getValue(), 0.75);
    EXPECT_TRUE (e.liveFftButton.getToggleState());

    // sendNotificationSync makes the button's change reach its parameter before the next line
    // reads it.
    e.stereoButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (p.getParameterByIndex (ParameterIndex::stereoIn).getValue(), 0.0f);

    // Parameter indices with slider attachments; every other index must have a button attachment
    // instead.
    const int bound[] = { 0, 1, 2, 3, 4, 5, 8, 9 };
    for (int i = 0; i < numParameters; ++i)
    {
        const auto isSlider = std::find (std::begin (bound), std::end (bound), i) != std::end (bound);
        EXPECT_EQ (e.sliderAttachments[(size_t) i] != nullptr, isSlider) << i;
        EXPECT_EQ (e.buttonAttachments[(size_t) i] != nullptr, ! isSlider) << i;
    }
}

TEST (Editor, LabelTexts)
{
    OpenEditor open;
    auto& p = open.processor;
    auto& e = *open.editor;
    auto& engine = p.spectrumMatcher;
    // With the worker stopped, irPeak and sampleRate keep the values each case writes.
    stopWorker (engine); // the worker would set irPeak itself

    EXPECT_EQ (e.valueLabels[0].getText(), "----") << "until the first refresh runs";
    EXPECT_EQ (e.clippingLabel.getText(), "");

    struct Case
    {
        const char* name;
        float irPeak;
        double hostRate;        // 0: never prepared
        float samplerateValue;  // the "Samplerate" parameter, set after preparing
        int engineRate;
        const char* clipping;
        const char* mismatch;
        const char* rate;
    };

    // The clipping threshold falls between the two floats around 1.001: the one above shows
    // "Clipping", the one below does not. The rate label shows the engine rate in kHz with one
    // decimal.
    const Case cases[] = {
        { "the float nearest 1.001", 1.00100005f, 48000.0, 0.48f, 48000, "Clipping", "", "48.0KHz" },
        { "the float below it", 1.00099993f, 48000.0, 0.48f, 48000, "", "", "48.0KHz" },
        { "full scale", 1.0f, 48000.0, 0.48f, 48000, "", "", "48.0KHz" },
        { "no host rate yet", 0.5f, 0.0, 0.48f, 48000, "", "Samplerate Mismatch", "48.0KHz" },
        { "host at 44.1 kHz, IR at 48 kHz", 0.5f, 44100.0, 0.48f, 44100, "", "Samplerate Mismatch", "44.1KHz" },
        { "host and IR at 44.1 kHz", 0.5f, 44100.0, 0.0f, 44100, "", "", "44.1KHz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The host rate is set before the parameter in each case; a 0.0 rate leaves the processor
        // as if never prepared.
        p.setRateAndBufferSizeDetails (c.hostRate, 512);
        engine.sampleRate = c.engineRate;
        p.getParameterByIndex (ParameterIndex::samplerate).setValueNotifyingHost (c.samplerateValue);
        engine.irPeak = c.irPeak;

        e.refreshLabels();

        EXPECT_EQ (e.clippingLabel.getText(), c.clipping);
        EXPECT_EQ (e.samplerateMismatchLabel.getText(), c.mismatch);
        EXPECT_EQ (e.sampleRateLabel.getText(), c.rate);
    }

    // valueLabels[6] shows parameter 8, so at defaults that parameter's display text must also be
    // "0.0dB".
    const int shown[] = { 0, 1, 2, 3, 4, 5, 8, 9 };
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ (e.valueLabels[k].getText(), p.getParameterDisplayText (shown[k])) << k;

    EXPECT_EQ (e.valueLabels[6].getText(), "0.0dB");
}

// The timer repaints when engine.changeCounter differs from the plot's lastDrawnCounter, and
// painting brings the two back in line.
TEST (Editor, TimerRepaintsThePlotOnlyWhenTheCounterMoved)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto& engine = open.processor.spectrumMatcher;
    stopWorker (engine); // with nothing recorded it would move the counter every pass

    auto& counter = RepaintCounter::on (e.frequencyPlot);
    // Aligning the counters first means the first tick has nothing new to draw.
    e.frequencyPlot.lastDrawnCounter = engine.changeCounter;

    e.timerCallback();
    EXPECT_EQ (counter.repaints, 0);

    // A decrease counts as a move too, so the plot checks for inequality, not for growth.
    for (const auto step : { +1, -7 })
    {
        engine.changeCounter += step;
        e.timerCallback();
        EXPECT_EQ (counter.repaints, 1);

        // Once painted, the plot has caught up.
        juce::Image image (juce::Image::RGB, 954, 598, true);
        juce::Graphics g (image);
        e.frequencyPlot.paint (g);
        e.timerCallback();
        EXPECT_EQ (counter.repaints, 1);
        counter.repaints = 0;
    }
}

TEST (Editor, RefreshesReachTheLabelsFromEveryRoute)
{
    OpenEditor open;
    auto& p = open.processor;
    auto& e = *open.editor;

    // The refresh that the constructor queued.
    pumpMessages (20);
    EXPECT_EQ (e.valueLabels[3].getText(), "100%");

    // A change asked for by a thread that must not post reaches the labels at the next tick.
    p.getParameterByIndex (ParameterIndex::amount).setValueNotifyingHost (0.5f);
    // Overwriting the label proves the next step rewrote it.
    e.valueLabels[3].setText ("stale", juce::dontSendNotification);
    // Only sets the flag; nothing is posted, so the timer tick alone has to pick it up.
    p.editorRefreshLink.markRefreshPending();
    e.timerCallback();
    EXPECT_EQ (e.valueLabels[3].getText(), "50%");

    // A posted one.
    e.valueLabels[3].setText ("stale", juce::dontSendNotification);
    e.refreshLabelsAsync();
    pumpMessages (20);
    EXPECT_EQ (e.valueLabels[3].getText(), "50%");
}

// Both posted refreshes are still queued when the editor is deleted, and they run during the pump
// that follows.
TEST (Editor, ARefreshQueuedBeforeTheEditorWentTouchesNothing)
{
    OpenEditor open;
    open.editor->refreshLabelsAsync();
    open.editor->refreshLabelsAsync();
    open.editor.reset();

    pumpMessages (50); // under AddressSanitizer, any touch of the deleted editor fails here
    SUCCEED();
}

// Each host scale is ignored: the transform stays identity and the width stays at the opening
// 1200.
TEST (Editor, StaysAtScaleOneWhateverTheHostAsks)
{
    OpenEditor open (1200);
    auto& e = *open.editor;

    for (const auto scale : { 1.5f, 2.0f })
    {
        e.setScaleFactor (scale);
        EXPECT_TRUE (e.getTransform().isIdentity());
        EXPECT_EQ (e.getWidth(), 1200);
    }
}

// Deleting the editor takes at least 100 ms, keeps the engine's recordTarget set, and clears the
// processor's active editor.
TEST (Editor, ClosingLeavesTheEngineAloneAndTakesItsPause)
{
    OpenEditor open;
    open.processor.spectrumMatcher.recordTarget = true;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    open.editor.reset();

    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 100.0);
    EXPECT_TRUE (open.processor.spectrumMatcher.recordTarget);
    EXPECT_EQ (open.processor.getActiveEditor(), nullptr);
}

TEST (Editor, PaintsEveryPixelOfItsWindowAtEveryWidth)
{
    for (const auto width : { 900, 1111, 1399, 1400 })
    {
        OpenEditor open (width);
        auto& e = *open.editor;
        // Cleared to magenta next, so any pixel the editor leaves alone keeps it.
        juce::Image image (juce::Image::RGB, e.getWidth(), e.getHeight(), false, juce::SoftwareImageType());
        const auto hole = juce::Colours::magenta;
        image.clear (image.getBounds(), hole);
        juce::Graphics g (image);
        // The second argument ignores the editor's alpha level, and children are painted along
        // with the editor.
        e.paintEntireComponent (g, true);

        // Nothing in the window is magenta: any tint of it shows a pixel left unpainted.
        const auto tinted = [] (juce::Colour c) { return c.getRed() - c.getGreen() > 40 && c.getBlue() - c.getGreen() > 40; };
        int holes = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                holes += tinted (image.getPixelAt (x, y)) ? 1 : 0;

        EXPECT_EQ (holes, 0) << "at width " << width;
    }
}
