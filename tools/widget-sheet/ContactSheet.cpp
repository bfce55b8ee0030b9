/*
 * Lays widgets out on one image: the constructor scales a Graphics context so that layout is in
 * editor pixels, startRow and addCell move a cursor that wraps cells into lines, and image crops
 * to what was drawn. Each component is parented to host only while it is painted, so it takes the
 * look-and-feel.
 */
#include "ContactSheet.h"

#include "resources/EmbeddedFonts.h"
#include "resources/EmbeddedResources.h"
#include "widgets/Palette.h"

namespace
{
constexpr int margin = 12;
constexpr int captionHeight = 16;
constexpr int minimumCaptionWidth = 90;
constexpr int titleHeight = 22;
constexpr int gap = 14;
} // namespace

// sheet must exist before g draws into it, which the header's member order ensures. A width of
// 1100 at scale 2 gives 2200 pixels.
ContactSheet::ContactSheet (int sheetWidth, int maximumHeight, float sheetScale)
    : width (sheetWidth),
      scale (sheetScale),
      sheet (juce::Image::ARGB, juce::roundToInt (sheetWidth * sheetScale), juce::roundToInt (maximumHeight * sheetScale), true),
      g (sheet),
      background (juce::ImageFileFormat::loadFrom (BinaryData::bg100_png, (size_t) BinaryData::bg100_pngSize)),
      cursor (margin, margin)
{
    // Widgets without colours of their own take the editor's defaults.
    host.setLookAndFeel (&lookAndFeel);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (darkColour);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
}

ContactSheet::~ContactSheet()
{
    host.setLookAndFeel (nullptr);
}

void ContactSheet::newLine()
{
    // Advances only past a line that holds cells, so the first title sits at the top margin.
    if (lineHeight > 0)
        cursor = { margin, cursor.y + lineHeight + gap };

    lineHeight = 0;
}

void ContactSheet::startRow (const juce::String& title)
{
    newLine();
    g.setColour (lightColour);
    g.setFont (juce::Font (openSansSemiBold()).withHeight (15.0f));
    g.drawText (title, cursor.x, cursor.y, width - 2 * margin, titleHeight, juce::Justification::centredLeft);
    cursor.y += titleHeight;
}

void ContactSheet::addCell (juce::Component& component, const juce::String& caption, juce::Point<int> backdropOrigin)
{
    // A 140 by 38 button gives a 164 by 62 cell; a 38 wide knob's 62 is widened to 90 so that its
    // caption fits.
    const auto cellSize = component.getLocalBounds().expanded (margin).withZeroOrigin();
    const auto cellWidth = juce::jmax (cellSize.getWidth(), minimumCaptionWidth);

    if (cursor.x + cellWidth > width - margin)
        newLine();

    // Near the picture's edges the margin lies on the picture's side of the component.
    const auto source = cellSize.withPosition (backdropOrigin - juce::Point<int> (margin, margin))
                            .constrainedWithin (background.getBounds());
    const auto cell = cellSize.withPosition (cursor);

    // drawImage uses the current opacity, which the last caption's colour left at 0.75.
    g.setOpacity (1.0f);
    g.drawImage (background, cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight(), source.getX(),
                 source.getY(), source.getWidth(), source.getHeight());

    host.addAndMakeVisible (component);
    {
        const juce::Graphics::ScopedSaveState state (g);
        // Unclamped, this puts the component margin pixels inside the cell; a source shifted
        // against an edge shifts the component with it.
        g.setOrigin (cell.getPosition() + backdropOrigin - source.getPosition());
        component.paintEntireComponent (g, true);
    }
    host.removeChildComponent (&component);

    g.setColour (lightColour.withAlpha (0.75f));
    g.setFont (juce::Font (openSansRegular()).withHeight (12.0f));
    g.drawText (caption, cell.getX(), cell.getBottom() + 2, cellWidth, captionHeight, juce::Justification::centredLeft);

    cursor.x += cellWidth + gap;
    lineHeight = juce::jmax (lineHeight, cell.getHeight() + captionHeight + 4);
}

juce::Image ContactSheet::image() const
{
    const auto usedHeight = cursor.y + lineHeight + margin;
    // getClippedImage shares the sheet's pixels; the copy outlives the sheet.
    return sheet.getClippedImage ({ 0, 0, sheet.getWidth(), juce::jmin (sheet.getHeight(), juce::roundToInt (usedHeight * scale)) })
        .createCopy();
}
