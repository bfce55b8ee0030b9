/*
 * Adds repeatable grain in place. A Random seeded from seed gives one shift per non-transparent
 * pixel, visited row by row. The same shift is added to red, green and blue, each rounded and
 * clamped to 0 to 255, and alpha is kept.
 */
#include "Grain.h"

void addGrain (juce::Image& image, juce::Rectangle<int> area, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);

            // Transparent pixels take no random number, so which pixels are transparent changes
            // the pattern over the rest.
            if (colour.isTransparent())
                continue;

            // A shift in [-amplitude, amplitude): at 2.5 with nextFloat 0.9, the shift is 2.0, so
            // level 36 becomes 38.
            const auto shift = (random.nextFloat() * 2.0f - 1.0f) * amplitude;
            const auto moved = [shift] (juce::uint8 level)
            { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) level + shift)); };

            pixels.setPixelColour (x, y,
                                   juce::Colour (moved (colour.getRed()), moved (colour.getGreen()),
                                                 moved (colour.getBlue()), colour.getAlpha()));
        }
    }
}
