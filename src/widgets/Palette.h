#pragma once

#include <juce_graphics/juce_graphics.h>

// The product's four colours. The look-and-feel builds its defaults from them
// and the background art is drawn in them; the editor picks its per-control
// colours to match.
inline const juce::Colour darkColour { (juce::uint8) 23, 29, 31 };
inline const juce::Colour lightColour { (juce::uint8) 240, 240, 240 };
inline const juce::Colour dimAccentColour = juce::Colour ((juce::uint8) 46, 73, 92).withAlpha (0.66f);
inline const juce::Colour accentColour { (juce::uint8) 103, 163, 206 };
