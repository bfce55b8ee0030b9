/*
 * Holds both Open Sans typefaces in one singleton that JUCE deletes at shutdown. The first call to
 * either accessor builds both typefaces from the compiled-in data, and later calls return the same
 * pointers.
 */
#include "resources/EmbeddedFonts.h"

#include "resources/EmbeddedResources.h"

namespace
{
juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

class EmbeddedTypefaces : private juce::DeletedAtShutdown
{
public:
    // Clearing the instance stops getInstance from handing back a deleted object.
    ~EmbeddedTypefaces() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr regular = makeTypeface (BinaryData::OpenSansRegular_ttf,
                                                      BinaryData::OpenSansRegular_ttfSize);
    const juce::Typeface::Ptr semiBold = makeTypeface (BinaryData::OpenSansSemiBold_ttf,
                                                       BinaryData::OpenSansSemiBold_ttfSize);

    // With false, getInstance may create a fresh instance after the shutdown deletion.
    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)
} // namespace

juce::Typeface::Ptr openSansRegular()
{
    return EmbeddedTypefaces::getInstance()->regular;
}

juce::Typeface::Ptr openSansSemiBold()
{
    return EmbeddedTypefaces::getInstance()->semiBold;
}
