#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor expects things on the 1400 x 760 design canvas. Rectangles
// are x, y, width, height; an ink box is the exact area the drawn ink covers.
namespace art_layout
{
constexpr int canvasWidth = 1400;
constexpr int canvasHeight = 760;

// Flat light colour, under the stereo toggle, the rate label and the version text.
const juce::Rectangle<int> titleStrip { 0, 0, canvasWidth, 42 };

// The stereo symbol under the stereo toggle (0, 0, 60, 40).
const juce::Rectangle<float> stereoSymbol { 12.0f, 8.0f, 40.0f, 26.0f };

// The product name, inside the title link area (550 < x < 850, y up to 38).
const juce::Rectangle<float> productNameInk { 583.0f, 15.0f, 234.0f, 15.0f };

const juce::Rectangle<float> panel { 16.0f, 58.0f, 1368.0f, 686.0f };
constexpr float panelCornerRadius = 12.0f;

// Exactly the frequency plot's bounds.
const juce::Rectangle<int> plotWell { 32, 130, 954, 598 };

struct Caption
{
    const char* text;
    juce::Rectangle<float> ink;
};

// Centred under the knobs (x 1020, 1110, 1200, 1290; y 139 and 249, 60 x 70)
// and the output-level toggle (1204, 259, 140, 38), above the value labels.
const Caption captions[] = {
    { "SMOOTH", { 1019.0f, 204.0f, 59.0f, 9.0f } },
    { "LOW", { 1124.0f, 204.0f, 30.0f, 9.0f } },
    { "HIGHS", { 1209.0f, 204.0f, 41.0f, 9.0f } },
    { "AMOUNT", { 1289.0f, 204.0f, 61.0f, 9.0f } },
    { "IR LENGTH", { 1014.0f, 314.0f, 70.0f, 9.0f } },
    { "S.RATE", { 1118.0f, 314.0f, 44.0f, 9.0f } },
    { "OUTPUT LEVEL", { 1224.0f, 314.0f, 100.0f, 9.0f } },
};

// The maker's logo: a symbol over the maker's name.
const juce::Rectangle<float> makerLogo { 1015.0f, 639.0f, 339.0f, 82.0f };
constexpr float makerNameCapHeight = 22.0f;
constexpr float makerSymbolGap = 11.0f;
} // namespace art_layout
