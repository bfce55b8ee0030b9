#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's background picture on the design canvas: title strip, textured
// surround and panel, plot well, captions and the maker's logo. Opaque.
juce::Image drawBackgroundArt();
