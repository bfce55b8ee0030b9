#pragma once

#include <juce_graphics/juce_graphics.h>

// Typefaces made from the embedded Open Sans data. Each is made on first use and
// then shared by every widget, label and look-and-feel of the process, so that
// a paint never parses a font file again; they go when JUCE shuts down, before
// its leak checks run. Message thread only.
juce::Typeface::Ptr openSansRegular();
juce::Typeface::Ptr openSansSemiBold();
