#pragma once

#include <juce_graphics/juce_graphics.h>

// A fine, even, colourless grain over an area: every pixel's channels move
// together by up to the amplitude (in 8-bit levels). The seed makes the picture
// the same at every run.
void addGrain (juce::Image& image, juce::Rectangle<int> area, float amplitude, juce::int64 seed);
