#include "resources/EmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

// The editor lays its controls over the picture at scale 1, so the picture must
// keep the title strip flat and put the plot well, the symbols and the texts
// exactly where the layout expects them.
namespace
{
constexpr int titleStripRows = 42;

const juce::Image& picture()
{
    static const auto image = juce::ImageFileFormat::loadFrom (BinaryData::bg100_png, (size_t) BinaryData::bg100_pngSize);
    return image;
}

// Ink is anything clearly darker than the light strip and panel; antialiased
// edges may add a pixel on either side.
bool isInk (juce::Colour colour)
{
    return colour.getPerceivedBrightness() < 0.75f;
}

juce::Rectangle<int> inkBounds (juce::Rectangle<int> searchArea)
{
    juce::Rectangle<int> bounds;

    for (int y = searchArea.getY(); y < searchArea.getBottom(); ++y)
        for (int x = searchArea.getX(); x < searchArea.getRight(); ++x)
            if (isInk (picture().getPixelAt (x, y)))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

// First and last column and row, inclusive, as the layout gives them.
juce::Rectangle<int> inclusive (int left, int right, int top, int bottom)
{
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}
} // namespace

TEST (BackgroundPicture, TitleStripIsFlatLightGreyAroundSymbolAndName)
{
    const juce::Colour strip { (juce::uint8) 240, 240, 240 };
    const auto symbolArea = inclusive (11, 52, 7, 34);
    const auto nameArea = inclusive (582, 817, 14, 30);
    int offColour = 0;

    for (int y = 0; y < titleStripRows; ++y)
        for (int x = 0; x < 1400; ++x)
            if (! symbolArea.contains (x, y) && ! nameArea.contains (x, y))
                offColour += picture().getPixelAt (x, y) != strip ? 1 : 0;

    EXPECT_EQ (offColour, 0);
    EXPECT_TRUE (isInk (picture().getPixelAt (700, titleStripRows))) << "the surround starts below the strip";
}

TEST (BackgroundPicture, PlotWellCoversExactlyThePlotBounds)
{
    const auto dark = [] (int x, int y) { return picture().getPixelAt (x, y).getPerceivedBrightness() < 0.2f; };

    for (const auto& [x, y] : { std::pair (32, 130), std::pair (985, 130), std::pair (32, 727), std::pair (985, 727),
                                std::pair (500, 400) })
        EXPECT_TRUE (dark (x, y)) << x << ", " << y;

    for (const auto& [x, y] : { std::pair (31, 300), std::pair (986, 300), std::pair (500, 129), std::pair (500, 728) })
        EXPECT_FALSE (dark (x, y)) << x << ", " << y;
}

TEST (BackgroundPicture, SymbolsAndTextsSitWhereTheLayoutExpectsThem)
{
    struct Placement
    {
        const char* what;
        juce::Rectangle<int> expected;
    };

    const Placement placements[] = {
        { "stereo symbol", inclusive (12, 51, 8, 33) },
        { "product name", inclusive (583, 816, 15, 29) },
        { "SMOOTH", inclusive (1019, 1077, 204, 212) },
        { "LOW", inclusive (1124, 1153, 204, 212) },
        { "HIGHS", inclusive (1209, 1249, 204, 212) },
        { "AMOUNT", inclusive (1289, 1349, 204, 212) },
        { "IR LENGTH", inclusive (1014, 1083, 314, 322) },
        { "S.RATE", inclusive (1118, 1161, 314, 322) },
        { "OUTPUT LEVEL", inclusive (1224, 1323, 314, 322) },
        { "maker's logo", inclusive (1015, 1353, 639, 720) },
    };

    for (const auto& placement : placements)
    {
        SCOPED_TRACE (placement.what);
        auto searchArea = placement.expected.expanded (6);

        // Below the title strip lies the dark surround.
        if (placement.expected.getBottom() <= titleStripRows)
            searchArea = searchArea.withTop (0).withBottom (titleStripRows);

        const auto found = inkBounds (searchArea);
        EXPECT_NEAR (found.getX(), placement.expected.getX(), 1);
        EXPECT_NEAR (found.getRight(), placement.expected.getRight(), 1);
        EXPECT_NEAR (found.getY(), placement.expected.getY(), 1);
        EXPECT_NEAR (found.getBottom(), placement.expected.getBottom(), 1);
    }
}
