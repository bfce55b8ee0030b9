/*
 * Turns capital text into a filled path whose ink fits a box. letterOutlines sets the text at a
 * font size where a capital H is one unit tall. fittedCapsSpacing spreads the box's leftover width
 * evenly over the gaps between letters. fittedCaps shifts each letter by that spacing, then scales
 * and moves the whole path into the box. All measuring is in cap-height units, so the result
 * depends only on the box's proportions and the typeface.
 */
#include "FittedCaps.h"

namespace
{
constexpr float referenceHeight = 1000.0f;

// One outline per letter, at a font height that makes capitals one unit high,
// baseline at y = 0.
juce::Array<juce::Path> letterOutlines (const juce::String& text, juce::Typeface::Ptr typeface)
{
    const juce::Font reference (typeface);
    juce::Path capital;
    juce::GlyphArrangement measure;
    // The baseline goes at y 0. The H's ink height at font height 1000 gives cap height per unit
    // of font height; for example, 0.7 would mean font height 1.43 makes capitals one unit tall.
    measure.addLineOfText (reference.withHeight (referenceHeight), "H", 0.0f, 0.0f);
    measure.createPath (capital);
    const auto capHeightPerFontHeight = capital.getBounds().getHeight() / referenceHeight;

    juce::GlyphArrangement letters;
    letters.addLineOfText (reference.withHeight (1.0f / capHeightPerFontHeight), text, 0.0f, 0.0f);

    juce::Array<juce::Path> outlines;

    for (int i = 0; i < letters.getNumGlyphs(); ++i)
    {
        juce::Path outline;
        // Each glyph's path sits at its laid-out position, so the letters keep the font's natural
        // advances.
        letters.getGlyph (i).createPath (outline);
        outlines.add (outline);
    }

    return outlines;
}

float naturalInkWidth (const juce::Array<juce::Path>& outlines)
{
    juce::Path all;

    for (const auto& outline : outlines)
        all.addPath (outline);

    return all.getBounds().getWidth();
}
} // namespace

float fittedCapsSpacing (const juce::String& text, juce::Typeface::Ptr typeface, juce::Rectangle<float> inkBox)
{
    const auto outlines = letterOutlines (text, typeface);
    // A single letter has no gap. Counting one keeps the division defined, and that letter gets no
    // shift anyway.
    const auto gaps = juce::jmax (1, outlines.size() - 1);
    // Box width over height is the target width in cap heights. A 59 x 9 box gives 6.56, so a
    // natural width of 5.0 over five gaps leaves 0.31 per gap. A box narrower than the natural
    // width gives a negative spacing.
    return (inkBox.getWidth() / inkBox.getHeight() - naturalInkWidth (outlines)) / (float) gaps;
}

juce::Path fittedCaps (const juce::String& text, juce::Typeface::Ptr typeface, juce::Rectangle<float> inkBox)
{
    const auto outlines = letterOutlines (text, typeface);
    const auto spacing = fittedCapsSpacing (text, typeface, inkBox);

    juce::Path ink;

    for (int i = 0; i < outlines.size(); ++i)
        ink.addPath (outlines[i], juce::AffineTransform::translation (spacing * (float) i, 0.0f));

    const auto left = ink.getBounds().getX();
    // Moves the leftmost ink to x 0, then scales by the box height so the one-unit cap height
    // becomes the box height with the baseline still at 0. Finally it places the baseline at the
    // box's bottom-left.
    ink.applyTransform (juce::AffineTransform::translation (-left, 0.0f)
                            .scaled (inkBox.getHeight())
                            .translated (inkBox.getX(), inkBox.getBottom()));
    return ink;
}
