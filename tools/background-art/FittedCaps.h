#pragma once

#include <juce_graphics/juce_graphics.h>

// Capitals laid out with even extra spacing between the letters so that the
// outline's ink fills the given box exactly: the cap height is the box height,
// the baseline its bottom edge, the first and last letters touch its sides.
juce::Path fittedCaps (const juce::String& text, juce::Typeface::Ptr typeface, juce::Rectangle<float> inkBox);

// The extra space between two letters that fittedCaps chose, in units of the
// cap height: letters set alike should come out alike.
float fittedCapsSpacing (const juce::String& text, juce::Typeface::Ptr typeface, juce::Rectangle<float> inkBox);
