#include "resources/EmbeddedFonts.h"

#include "resources/EmbeddedResources.h"

namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}
} // namespace

juce::Typeface::Ptr openSansRegular()
{
    static const auto typeface = makeTypeface (BinaryData::OpenSansRegular_ttf,
                                               BinaryData::OpenSansRegular_ttfSize);
    return typeface;
}

juce::Typeface::Ptr openSansSemiBold()
{
    static const auto typeface = makeTypeface (BinaryData::OpenSansSemiBold_ttf,
                                               BinaryData::OpenSansSemiBold_ttfSize);
    return typeface;
}
