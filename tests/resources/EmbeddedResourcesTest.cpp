/*
 * Checks the embedded resource table against the files it was built from and against the lookup
 * functions built on it. The local table gives each resource's identifier, file name, data and
 * size in the order the generated lists must follow, and the first test walks both in step and
 * compares bytes with the file under the source tree. Further tests check lookups on near-miss
 * names and null, the picture's PNG header, size and opacity, and each font's family, style and
 * OS/2 weight class. The shared typefaces are checked last.
 */
#include "resources/EmbeddedFonts.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct Resource
{
    const char* identifier;
    const char* fileName;
    const char* data;
    int size;
};

// Order matters: entry i is compared with namedResourceList[i] and originalFilenames[i], so a new
// resource must go where the generated list puts it.
const Resource resources[] = {
    { "bg100_png", "bg-100.png", BinaryData::bg100_png, BinaryData::bg100_pngSize },
    { "OpenSansLight_ttf", "OpenSans-Light.ttf", BinaryData::OpenSansLight_ttf, BinaryData::OpenSansLight_ttfSize },
    { "OpenSansMedium_ttf", "OpenSans-Medium.ttf", BinaryData::OpenSansMedium_ttf, BinaryData::OpenSansMedium_ttfSize },
    { "OpenSansRegular_ttf", "OpenSans-Regular.ttf", BinaryData::OpenSansRegular_ttf, BinaryData::OpenSansRegular_ttfSize },
    { "OpenSansSemiBold_ttf", "OpenSans-SemiBold.ttf", BinaryData::OpenSansSemiBold_ttf, BinaryData::OpenSansSemiBold_ttfSize },
};

// Resolves the name under src/resources of the compile-time source directory, so the bytes
// compared are the ones the build embedded.
juce::File sourceFile (const char* fileName)
{
    return juce::File (VARNELLE_SOURCE_DIR).getChildFile ("src/resources").getChildFile (fileName);
}
} // namespace

TEST (EmbeddedResources, EachResourceIsItsSourceFileInListOrder)
{
    // ASSERT rather than EXPECT, so a longer generated list stops here instead of reading past the
    // end of the local table.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (resources));

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto& resource = resources[i];
        SCOPED_TRACE (resource.identifier);

        EXPECT_STREQ (BinaryData::namedResourceList[i], resource.identifier);
        EXPECT_STREQ (BinaryData::originalFilenames[i], resource.fileName);

        // Starting at -1 shows a lookup that never writes the size.
        int size = -1;
        EXPECT_EQ (resourceDataFor (resource.identifier, size), resource.data);
        EXPECT_EQ (size, resource.size);
        EXPECT_STREQ (resourceFileNameFor (resource.identifier), resource.fileName);

        juce::MemoryBlock file;
        ASSERT_TRUE (sourceFile (resource.fileName).loadFileAsData (file));
        // A size mismatch stops here, so the memcmp below never reads past either buffer.
        ASSERT_EQ ((int) file.getSize(), resource.size);
        EXPECT_EQ (std::memcmp (file.getData(), resource.data, file.getSize()), 0);
    }
}

TEST (EmbeddedResources, LookupsMissOnAnythingButAnIdentifier)
{
    // A file name in place of the identifier, the wrong case, a prefix one character short and the
    // empty string must each miss, return null and still set size to 0.
    for (const char* text : { "bg-100.png", "BG100_PNG", "OpenSans-Regular.ttf", "bg100_pn", "" })
    {
        SCOPED_TRACE (text);
        int size = -1;
        EXPECT_EQ (resourceDataFor (text, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (resourceFileNameFor (text), nullptr);
    }

    int size = -1;
    // A null identifier takes the same miss path.
    EXPECT_EQ (resourceDataFor (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (resourceFileNameFor (nullptr), nullptr);
}

// The data lookup compares only h = 31 h + c (bytes taken as signed): these
// texts are built to share the picture's hash, 0x0296caf6, and so find it, while
// the exact lookup of file names does not.
TEST (EmbeddedResources, DataLookupComparesTheHashOnly)
{
    for (const char* collision : { "bg100_poH", "bg100_pr\xeb" })
    {
        SCOPED_TRACE (collision);
        int size = -1;
        EXPECT_EQ (resourceDataFor (collision, size), BinaryData::bg100_png);
        EXPECT_EQ (size, BinaryData::bg100_pngSize);
        EXPECT_EQ (resourceFileNameFor (collision), nullptr);
    }
}

TEST (EmbeddedResources, PictureIsAnOpaqueRgbaPngOfTheDesignCanvas)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (BinaryData::bg100_png);
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // IHDR is a PNG's first chunk, so after the 8-byte signature and its 4-byte length and 4-byte
    // type, width and height fill bytes 16 to 23, leaving bit depth at 24, colour type at 25 and
    // interlace method at 28.
    ASSERT_EQ (std::memcmp (bytes, signature, sizeof (signature)), 0);

    // IHDR: bit depth 8, colour type 6 (RGBA), no interlacing.
    EXPECT_EQ (bytes[24], 8);
    EXPECT_EQ (bytes[25], 6);
    EXPECT_EQ (bytes[28], 0);

    const auto picture = juce::ImageFileFormat::loadFrom (BinaryData::bg100_png, (size_t) BinaryData::bg100_pngSize);
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 1400);
    EXPECT_EQ (picture.getHeight(), 760);

    // Every one of the 1400 × 760 = 1,064,000 pixels is read, and each alpha other than 255 adds
    // one.
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    int translucent = 0;

    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            translucent += pixels.getPixelColour (x, y).getAlpha() != 255 ? 1 : 0;

    EXPECT_EQ (translucent, 0);
}

namespace
{
// usWeightClass from the font's OS/2 table (big-endian, as TrueType stores it).
int weightClassOf (const char* font, int size)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (font);
    const auto read16 = [bytes] (int at) { return (bytes[at] << 8) | bytes[at + 1]; };
    const auto read32 = [bytes] (int at) { return (int) juce::ByteOrder::bigEndianInt (bytes + at); };

    // The sfnt header keeps numTables at offset 4; 16-byte table records start at 12 as tag,
    // checksum, offset and length, so the third record is at 12 + 32 = 44 with its offset at 52.
    const auto numTables = read16 (4);

    for (int table = 0; table < numTables; ++table)
    {
        const auto entry = 12 + 16 * table;

        if (entry + 16 <= size && std::memcmp (bytes + entry, "OS/2", 4) == 0)
        {
            const auto offset = read32 (entry + 8);
            // usWeightClass follows the 2-byte version and 2-byte xAvgCharWidth, at offset 4 into
            // the table; -1 means the table is missing or cut short.
            return offset + 6 <= size ? read16 (offset + 4) : -1;
        }
    }

    return -1;
}
} // namespace

TEST (EmbeddedResources, FontsAreOpenSansAtTheirWeights)
{
    struct Font
    {
        const char* data;
        int size;
        const char* style;
        int weightClass;
    };

    const Font fonts[] = {
        { BinaryData::OpenSansLight_ttf, BinaryData::OpenSansLight_ttfSize, "Light", 300 },
        { BinaryData::OpenSansRegular_ttf, BinaryData::OpenSansRegular_ttfSize, "Regular", 400 },
        { BinaryData::OpenSansMedium_ttf, BinaryData::OpenSansMedium_ttfSize, "Medium", 500 },
        { BinaryData::OpenSansSemiBold_ttf, BinaryData::OpenSansSemiBold_ttfSize, "SemiBold", 600 },
    };

    for (const auto& font : fonts)
    {
        SCOPED_TRACE (font.style);
        EXPECT_EQ (weightClassOf (font.data, font.size), font.weightClass);

        const auto typeface = juce::Typeface::createSystemTypefaceFor (font.data, (size_t) font.size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Open Sans");
        EXPECT_EQ (typeface->getStyle(), font.style);

        juce::Path outline;
        // A non-empty outline for 'A' shows the data yields real glyphs, not just readable name
        // tables.
        EXPECT_TRUE (typeface->getOutlineForGlyph ('A', outline));
        EXPECT_FALSE (outline.isEmpty());
    }
}

TEST (EmbeddedFonts, SharedTypefacesAreMadeOnceFromTheEmbeddedData)
{
    EXPECT_EQ (openSansRegular()->getStyle(), "Regular");
    EXPECT_EQ (openSansSemiBold()->getStyle(), "SemiBold");
    // Two calls giving the same pointer shows the typeface is kept and shared rather than rebuilt
    // per call.
    EXPECT_EQ (openSansRegular(), openSansRegular());
}
