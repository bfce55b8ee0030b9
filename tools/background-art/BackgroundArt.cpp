/*
 * Paints the editor background into one transparent canvas-sized ARGB image in fixed layers. Each
 * helper opens its own Graphics on the shared image and paints over what the earlier ones left:
 * gradient surround, shadowed panel, recessed plot well, title strip, captions and logo. Positions
 * come from the layout constants, and text goes through fittedCaps so its ink fills each box
 * exactly. Grain uses a fixed seed per layer, so every run gives the same pixels. The call order
 * in drawBackgroundArt is the stacking order.
 */
#include "BackgroundArt.h"

#include "ArtLayout.h"
#include "FittedCaps.h"
#include "Grain.h"

#include "resources/EmbeddedFonts.h"
#include "resources/EmbeddedResources.h"
#include "widgets/Palette.h"

namespace
{
using namespace art_layout;

// The surround is the palette's dark colour, lit a little from the top; the
// panel a cool light grey that the dark buttons and grey labels read well on.
const juce::Colour surroundTop { (juce::uint8) 36, 44, 47 };
const juce::Colour surroundBottom = darkColour;
const juce::Colour panelTop { (juce::uint8) 228, 230, 231 };
const juce::Colour panelBottom { (juce::uint8) 212, 215, 217 };
const juce::Colour wellColour { (juce::uint8) 29, 31, 32 };
const juce::Colour inkColour { (juce::uint8) 62, 70, 74 };
const juce::Colour logoColour { (juce::uint8) 128, 134, 137 };

// Grain amplitudes in 8-bit levels, strongest on the surround and weakest in the well.
constexpr float surroundGrain = 2.5f;
constexpr float panelGrain = 2.0f;
constexpr float wellGrain = 1.5f;

// Makes a new typeface from the embedded font bytes on every call.
juce::Typeface::Ptr openSansMedium()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansMedium_ttf,
                                                    (size_t) BinaryData::OpenSansMedium_ttfSize);
}

juce::Rectangle<float> canvas()
{
    return { (float) canvasWidth, (float) canvasHeight };
}

void drawSurround (juce::Image& image)
{
    juce::Graphics g (image);
    // The gradient starts at the title strip's bottom (y 42). Above that it holds surroundTop, and
    // the title strip painted later covers that part.
    g.setGradientFill (juce::ColourGradient::vertical (surroundTop, (float) titleStrip.getBottom(), surroundBottom,
                                                       (float) canvasHeight));
    g.fillAll();

    // The title strip casts a soft shadow onto the surround.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.45f),
                                                       (float) titleStrip.getBottom(), juce::Colours::transparentBlack,
                                                       (float) titleStrip.getBottom() + 8.0f));
    // An 8-pixel band from y 42 to 50 that carries the fading black.
    g.fillRect (canvas().withTop ((float) titleStrip.getBottom()).withHeight (8.0f));

    addGrain (image, image.getBounds(), surroundGrain, 1);
}

void drawPanel (juce::Image& image)
{
    juce::Path outline;
    outline.addRoundedRectangle (panel, panelCornerRadius);

    {
        juce::Graphics g (image);
        // The shadow goes onto the image before the panel, and the opaque panel then covers its
        // inside, so only the blur outside the outline stays visible.
        juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 14, { 0, 4 }).drawForPath (g, outline);
    }

    // Drawn apart so that the grain stays inside the panel.
    juce::Image layer (juce::Image::ARGB, canvasWidth, canvasHeight, true);
    {
        juce::Graphics g (layer);
        g.setGradientFill (juce::ColourGradient::vertical (panelTop, panel.getY(), panelBottom, panel.getBottom()));
        g.fillPath (outline);
    }
    // Grain covers the panel's bounding rectangle. The corner pixels outside the rounded outline
    // are transparent on the layer, and addGrain skips them, so no grain reaches the surround
    // there.
    addGrain (layer, panel.toNearestInt(), panelGrain, 2);

    juce::Graphics g (image);
    g.drawImageAt (layer, 0, 0);

    // A lit top edge and a dark rim make the panel stand off the surround.
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    // The white outline is shifted one pixel down and drawn first. The dark rim then goes over the
    // true outline, so along the top the white shows just below the rim.
    g.strokePath (outline, juce::PathStrokeType (1.0f),
                  juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

// Recessed into the panel: shade above and left, light below and right, all
// outside the well so the plot's bounds stay exact.
void drawPlotWell (juce::Image& image)
{
    {
        juce::Graphics g (image);
        const auto well = plotWell.toFloat();

        g.setColour (juce::Colours::black.withAlpha (0.22f));
        // With the well at (32, 130, 954, 598), the dark lines fall on row 129 and column 31, and
        // the light ones on row 728 and column 986. The top row reaches left and the bottom row
        // reaches right, so each closes a corner.
        g.fillRect (well.withY (well.getY() - 1.0f).withHeight (1.0f).withLeft (well.getX() - 1.0f));
        g.fillRect (well.withX (well.getX() - 1.0f).withWidth (1.0f));
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.fillRect (well.withY (well.getBottom()).withHeight (1.0f).withRight (well.getRight() + 1.0f));
        g.fillRect (well.withX (well.getRight()).withWidth (1.0f));

        // Filled after the edge lines, which all lie outside it, so the plot's bounds stay exact.
        g.setColour (wellColour);
        g.fillRect (plotWell);

        // Faint light from the top inside the well.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.035f), well.getY(),
                                                           juce::Colours::transparentWhite, well.getBottom()));
        g.fillRect (plotWell);
    }

    // Seed 3, unlike the surround's 1 and the panel's 2.
    addGrain (image, plotWell, wellGrain, 3);
}

void drawStereoSymbol (juce::Graphics& g)
{
    // With the box (12, 8, 40, 26), both circles are 26 across: the left spans x 12 to 38 and the
    // right x 26 to 52, so they overlap from 26 to 38.
    const auto diameter = stereoSymbol.getHeight();
    const auto left = stereoSymbol.withWidth (diameter);
    const auto right = stereoSymbol.withLeft (stereoSymbol.getRight() - diameter);
    constexpr float stroke = 2.0f;

    juce::Path leftRing;
    // Shrunk by half the stroke width, so the 2-pixel ring stays inside its 26-pixel square.
    leftRing.addEllipse (left.reduced (stroke / 2.0f));

    juce::Path rightDisc;
    rightDisc.addEllipse (right);

    g.setColour (inkColour);
    g.fillPath (rightDisc);
    g.strokePath (leftRing, juce::PathStrokeType (stroke));

    // Where the ring crosses the disc it is cut out of it, so both circles read.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (rightDisc);
    g.setColour (lightColour);
    // Redrawn in the strip's colour, the ring becomes a light line across the disc.
    g.strokePath (leftRing, juce::PathStrokeType (stroke));
}

void drawTitleStrip (juce::Image& image)
{
    juce::Graphics g (image);
    g.setColour (lightColour);
    // Painted after the surround, so it hides the surround's gradient and shadow above y 42.
    g.fillRect (titleStrip);

    drawStereoSymbol (g);

    g.setColour (inkColour);
    // The name's ink fills productNameInk exactly.
    g.fillPath (fittedCaps ("VARNELLE", openSansMedium(), productNameInk));
}

void drawCaptions (juce::Image& image)
{
    juce::Graphics g (image);
    g.setColour (inkColour);

    for (const auto& caption : captions)
        g.fillPath (fittedCaps (caption.text, openSansSemiBold(), caption.ink));
}

// A mountain tarn in a ring: peaks above the water line, ripples below.
juce::Path makerSymbol (juce::Rectangle<float> area)
{
    const auto centre = area.getCentre();
    const auto radius = area.getHeight() / 2.0f;
    // at maps unit coordinates onto the area: it scales by half the area's height around the
    // centre, with y growing downward, so negative y lies above the centre.
    const auto at = [centre, radius] (float x, float y) { return centre + juce::Point<float> (x, y) * radius; };

    juce::Path symbol;
    juce::Path ring;
    // A circle as tall as the area, inset by half the 2.5 stroke, so the stroked ring's outer edge
    // touches the area.
    ring.addEllipse (area.withSizeKeepingCentre (2.0f * radius, 2.0f * radius).reduced (1.25f));
    // Turned into an outline, so ring, peaks and ripples can all be filled by one fillPath.
    juce::PathStrokeType (2.5f).createStrokedPath (symbol, ring);

    juce::Path peaks;
    // The peaks rise from the water line at y 0.08 to -0.50 and -0.60, with a dip to -0.24 between
    // them. Closing the path runs back along the water line.
    peaks.startNewSubPath (at (-0.70f, 0.08f));
    peaks.lineTo (at (-0.26f, -0.50f));
    peaks.lineTo (at (-0.04f, -0.24f));
    peaks.lineTo (at (0.24f, -0.60f));
    peaks.lineTo (at (0.70f, 0.08f));
    peaks.closeSubPath();
    symbol.addPath (peaks);

    // Half-width and height of each ripple, narrowing as they go down inside the ring.
    const float ripples[][2] = { { 0.60f, 0.30f }, { 0.42f, 0.50f }, { 0.22f, 0.70f } };

    for (const auto& [halfWidth, y] : ripples)
    {
        juce::Path ripple;
        ripple.startNewSubPath (at (-halfWidth, y));
        ripple.lineTo (at (halfWidth, y));
        juce::Path stroked;
        // Rounded caps give the ripple lines soft ends.
        juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded)
            .createStrokedPath (stroked, ripple);
        symbol.addPath (stroked);
    }

    // Fills with the non-zero rule rather than even-odd, under which overlapping parts would
    // cancel into holes.
    symbol.setUsingNonZeroWinding (true);
    return symbol;
}

void drawMakerLogo (juce::Image& image)
{
    // With makerLogo (1015, 639, 339, 82), the name box is (1015, 699, 339, 22). The symbol area
    // above the 11-pixel gap is (1015, 639, 339, 49), and its centred square is (1160, 639, 49,
    // 49).
    const auto nameInk = makerLogo.withTop (makerLogo.getBottom() - makerNameCapHeight);
    const auto symbolArea = makerLogo.withBottom (nameInk.getY() - makerSymbolGap);
    const auto symbolSize = symbolArea.getHeight();

    juce::Graphics g (image);
    g.setColour (logoColour);
    g.fillPath (makerSymbol (symbolArea.withSizeKeepingCentre (symbolSize, symbolSize)));
    g.fillPath (fittedCaps ("TARNWICK", openSansMedium(), nameInk));
}
} // namespace

juce::Image drawBackgroundArt()
{
    // The surround fills the whole canvas with opaque colours first, so the finished image has no
    // transparent pixels.
    juce::Image image (juce::Image::ARGB, canvasWidth, canvasHeight, true);

    drawSurround (image);
    drawPanel (image);
    drawPlotWell (image);
    drawTitleStrip (image);
    drawCaptions (image);
    drawMakerLogo (image);

    return image;
}
