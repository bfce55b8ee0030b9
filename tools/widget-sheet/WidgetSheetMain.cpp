/*
 * Fills one contact sheet with a row per widget class. Each add function starts a titled row,
 * builds a fresh widget on the stack for each state, sets its size, colours and flags by hand, and
 * passes it to addCell with the picture point to draw it over. Rows appear in the order main calls
 * them, since cells flow down the sheet, and the lambda returns the cropped image to runImageTool.
 */
#include "ContactSheet.h"

#include "widgets/CornerHandleTw.h"
#include "widgets/FlatButton.h"
#include "widgets/FlatButtonColourIds.h"
#include "widgets/FlatToggleButton.h"
#include "widgets/RotaryKnobSmall.h"
#include "widgets/RotaryKnobTw.h"
#include "widgets/StereoButton.h"

#include "common/ImageToolMain.h"

// varnelle-widget-sheet FILE: draws every widget in its states, styled as the
// editor styles them, and writes the sheet to FILE as PNG.

namespace
{
// In editor pixels; at scale 2 the canvas is 2200 by 2800 pixels before image() crops it to the
// rows drawn.
constexpr int sheetWidth = 1100;
constexpr int sheetMaximumHeight = 1400;
constexpr float sheetScale = 2.0f;

// A plain stretch of the panel, right of the plot between the knob rows and the
// large toggles; the stereo symbol and the corner are where the editor has them.
const juce::Point<int> plainPanel { 1000, 345 };
const juce::Point<int> stereoSymbol { 0, 0 };

// Each component goes through uint8, so arguments must lie in 0 to 255.
juce::Colour rgb (int red, int green, int blue)
{
    return juce::Colour ((juce::uint8) red, (juce::uint8) green, (juce::uint8) blue);
}

const juce::Colour targetBlue = rgb (53, 126, 194);
const juce::Colour sourceOrange = rgb (229, 143, 45);
const juce::Colour clearRed = rgb (198, 64, 66);
const juce::Colour exportTeal = rgb (54, 125, 147);
const juce::Colour paleFill = rgb (240, 240, 240).withAlpha (0.7f);

void addPushButtons (ContactSheet& sheet)
{
    sheet.startRow ("FlatButton");

    struct Style
    {
        const char* text;
        int width;
        juce::Colour fill, textColour;
    };

    // Drawn normal and then hovered, these give six cells 90, 90, 164, 164, 164 and 164 wide with
    // 14 pixel gaps, ending at x = 918 inside the 1088 limit, so the row fits on one line. An
    // empty textColour is transparent and leaves the look-and-feel's text colour in place.
    const Style styles[] = {
        { "X", 38, clearRed.withAlpha (0.7f), {} },
        { "< SWAP >", 140, paleFill, exportTeal },
        { "EXPORT", 140, exportTeal.withAlpha (0.7f), {} },
    };

    for (const auto& style : styles)
    {
        for (const auto hovered : { false, true })
        {
            FlatButton button;
            button.setSize (style.width, 38);
            button.setButtonText (style.text);
            button.setColour (buttonOnColourId, style.fill);

            if (! style.textColour.isTransparent())
                button.setColour (buttonTextColourId, style.textColour);

            // Set directly, so the hover look is painted with no mouse over it.
            button.hovered = hovered;
            sheet.addCell (button, hovered ? "hovered" : "normal", plainPanel);
        }
    }
}

void addToggles (ContactSheet& sheet)
{
    struct Style
    {
        const char* offText;
        const char* onText;
        int width, height, cornerSize;
        juce::Colour off, on, textColour;
    };

    // The 140 pixel toggles give cells 164 wide, so six fit on a line, the last ending at x =
    // 1066: two styles per line. The 200 pixel toggles give cells 224 wide.
    const Style styles[] = {
        { "TARGET", "<REC>", 140, 38, 19, targetBlue, targetBlue.brighter (0.1f), {} },
        { "SOURCE", "<REC>", 140, 38, 19, sourceOrange, sourceOrange.brighter (0.1f), {} },
        { "SPECTRUM", "IR", 140, 38, 19, paleFill, paleFill, exportTeal },
        { "UNITY", "NORMALIZE", 140, 38, 19, exportTeal.withAlpha (0.7f), exportTeal.withAlpha (0.7f), {} },
        { "AUDITION IR", "AUDITION IR", 200, 54, 27, clearRed.withAlpha (0.3f), clearRed, {} },
        { "LIVE FFT", "LIVE FFT", 200, 54, 27, clearRed.withAlpha (0.3f), clearRed, {} },
    };

    sheet.startRow ("FlatToggleButton");

    for (const auto& style : styles)
    {
        {
            // Three of the four combinations; on and hovered together is not drawn.
            for (const auto& [on, hovered] : { std::pair (false, false), std::pair (true, false), std::pair (false, true) })
            {
                FlatToggleButton toggle;
                toggle.setSize (style.width, style.height);
                toggle.offText = style.offText;
                toggle.onText = style.onText;
                toggle.cornerSize = style.cornerSize;
                toggle.setColour (buttonOffColourId, style.off);
                toggle.setColour (buttonOnColourId, style.on);

                if (! style.textColour.isTransparent())
                    toggle.setColour (buttonTextColourId, style.textColour);

                // dontSendNotification sets the state without notifying the toggle's listeners.
                toggle.setToggleState (on, juce::dontSendNotification);
                toggle.hovered = hovered;
                sheet.addCell (toggle, hovered ? "off, hovered" : (on ? "on" : "off"), plainPanel);
            }
        }
    }
}

void addStereoButton (ContactSheet& sheet)
{
    sheet.startRow ("StereoButton");

    for (const auto on : { false, true })
    {
        StereoButton stereo;
        stereo.setSize (60, 40);
        stereo.setToggleState (on, juce::dontSendNotification);
        // With the origin at (0, 0), addCell moves the picture area inside the picture's corner,
        // so the symbol sits at the cell's top-left with the whole margin to its right and below.
        sheet.addCell (stereo, on ? "on: stereo" : "off: veiled", stereoSymbol);
    }
}

template <typename Knob>
void addKnobs (ContactSheet& sheet, const juce::String& title, int width, int height)
{
    sheet.startRow (title);

    struct State
    {
        double value;
        bool hovered, drawArc;
        const char* caption;
    };

    const State states[] = {
        { 0.0, false, true, "0" },         { 0.25, false, true, "0.25" },   { 0.5, false, true, "0.5" },
        { 1.0, false, true, "1" },         { 0.7, true, true, "0.7 hovered" },
    };

    for (const auto& state : states)
    {
        Knob knob;
        // At 60 by 70 the cell is 84 by 94, and at 38 by 38 it is 62 by 62; both are widened to 90
        // for the caption.
        knob.setSize (width, height);
        knob.lineThickness = 2.0;
        knob.setValue (state.value, juce::dontSendNotification);
        knob.hovered = state.hovered;
        sheet.addCell (knob, state.caption, plainPanel);
    }

    // The branch is discarded for other knob types and not instantiated, so RotaryKnobSmall need
    // not have a drawArc member.
    if constexpr (std::is_same_v<Knob, RotaryKnobTw>)
    {
        Knob knob;
        knob.setSize (width, height);
        knob.lineThickness = 2.0;
        knob.drawArc = false;
        knob.setValue (0.7, juce::dontSendNotification);
        sheet.addCell (knob, "no arcs", plainPanel);
    }
}

void addCornerHandles (ContactSheet& sheet)
{
    sheet.startRow ("CornerHandleTw");

    for (const auto& [size, hovered] : { std::pair (24, false), std::pair (24, true), std::pair (15, false) })
    {
        CornerHandleTw handle;
        handle.setSize (size, size);
        handle.hovered = hovered;
        const auto caption = juce::String (size) + (hovered ? " px, hovered" : " px");
        // Puts the handle's lower-right corner at (1400, 760) on the picture at either size: 24
        // gives (1376, 736), 15 gives (1385, 745).
        sheet.addCell (handle, caption, { 1400 - size, 760 - size });
    }
}
} // namespace

int main (int argc, char** argv)
{
    return runImageTool (argc, argv, "varnelle-widget-sheet",
                         []
                         {
                             // The sheet lives only inside the lambda; image() returns a copy, so
                             // the result survives it.
                             ContactSheet sheet (sheetWidth, sheetMaximumHeight, sheetScale);
                             addPushButtons (sheet);
                             addToggles (sheet);
                             addStereoButton (sheet);
                             addKnobs<RotaryKnobTw> (sheet, "RotaryKnobTw", 60, 70);
                             addKnobs<RotaryKnobSmall> (sheet, "RotaryKnobSmall", 38, 38);
                             addCornerHandles (sheet);
                             return sheet.image();
                         });
}
