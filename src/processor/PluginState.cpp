// The plug-in state: the parameter tree plus both spectrum sums with their frame
// counts, in JUCE's binary XML wrapper.
#include "processor/IntegerReading.h"
#include "processor/ParserInputChecks.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

static_assert (JUCE_LITTLE_ENDIAN, "the stored spectra are little-endian floats, copied as they lie in memory");

namespace
{
constexpr auto targetTag = "TargetFrequencyResponse";
constexpr auto sourceTag = "SourceFrequencyResponse";
constexpr auto countAttribute = "blocksProcessed";
constexpr auto valueAttribute = "value";
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!"
constexpr int binaryXmlHeaderSize = 8;

// JUCE's reader of the binary XML block, once the text has passed the checks
// for outside input: a block from a damaged project must neither make the
// parser read past it nor keep it busy.
std::unique_ptr<juce::XmlElement> readStoredXml (const void* data, int sizeInBytes)
{
    if (sizeInBytes > binaryXmlHeaderSize && juce::ByteOrder::littleEndianInt (data) == binaryXmlMagic)
    {
        const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        const auto* text = static_cast<const char*> (data) + binaryXmlHeaderSize;
        const auto numBytes = (size_t) juce::jmin (sizeInBytes - binaryXmlHeaderSize, textLength);

        if (textLength > 0 && ! (isWellFormedUtf8 (text, numBytes) && isSafeXmlText (text, numBytes)))
            return nullptr;
    }

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

void appendSpectrum (juce::XmlElement& root, const char* tag, const SpectrumMatcher::Spectrum& sum, int blockCount)
{
    auto element = std::make_unique<juce::XmlElement> (tag);
    element->addTextElement (juce::Base64::toBase64 (sum.data(), sizeof (sum)));
    element->setAttribute (countAttribute, blockCount);
    root.addChildElement (element.release());
}

// A count that is negative, or so large that one more frame would overflow
// it, cannot come from a recording.
bool isPossibleCount (int count)
{
    return count >= 0 && count < std::numeric_limits<int>::max();
}

// Decodes a stored spectrum over a copy of the engine's sum: the stream is laid
// over the copy's own bytes, so a text of any length can never write past them,
// and a short or broken text leaves the rest of the sum as it was. The result
// replaces the sum only when every value is finite and the count is possible;
// otherwise, as when the element is missing, that side stays as it was.
void restoreSpectrum (juce::XmlElement& root, const char* tag, SpectrumMatcher& engine,
                      SpectrumMatcher::Spectrum& sum, int& blockCount)
{
    auto* element = root.getChildByName (tag);

    if (element == nullptr)
        return;

    const auto text = element->getAllSubText();
    const auto storedCount = element->hasAttribute (countAttribute)
                                 ? leadingIntOf (element->getStringAttribute (countAttribute))
                                 : 1;
    root.removeChildElement (element, true);

    if (! isPossibleCount (storedCount))
        return;

    SpectrumMatcher::Spectrum decoded;
    juce::MemoryOutputStream out (decoded.data(), sizeof (decoded));
    juce::Base64::convertFromBase64 (out, text);

    const std::lock_guard<std::mutex> lock (engine.mutex);
    auto restored = sum;
    std::memcpy (restored.data(), decoded.data(), out.getDataSize());

    if (std::all_of (restored.begin(), restored.end(), [] (float bin) { return std::isfinite (bin); }))
    {
        sum = restored;
        blockCount = storedCount;
    }
}

// A stored parameter value that JUCE reads as not finite ("nan", "inf",
// "-1e999") would reach the host and the engine as it is. Dropping it gives
// the parameter its default when the tree is replaced. Finite values outside
// 0 to 1 stay: JUCE clamps them. JUCE takes a parameter's value from any child
// of the root whose "id" names it, whatever the child's tag.
void dropValuesThatAreNotFinite (juce::XmlElement& root)
{
    for (auto* parameter : root.getChildIterator())
        while (parameter->hasAttribute (valueAttribute)
               && ! std::isfinite (parameter->getStringAttribute (valueAttribute).getDoubleValue()))
            parameter->removeAttribute (valueAttribute);
}
} // namespace

void MurkwellAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = parameters.copyState().createXml();

    SpectrumMatcher::Spectrum target, source;
    int targetCount, sourceCount;

    {
        const std::lock_guard<std::mutex> lock (spectrumMatcher.mutex);
        target = spectrumMatcher.targetSum;
        targetCount = spectrumMatcher.targetBlockCount;
        source = spectrumMatcher.sourceSum;
        sourceCount = spectrumMatcher.sourceBlockCount;
    }

    appendSpectrum (*xml, targetTag, target, targetCount);
    appendSpectrum (*xml, sourceTag, source, sourceCount);
    copyXmlToBinary (*xml, destData);
}

void MurkwellAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = readStoredXml (data, sizeInBytes))
    {
        restoreSpectrum (*xml, targetTag, spectrumMatcher, spectrumMatcher.targetSum, spectrumMatcher.targetBlockCount);
        restoreSpectrum (*xml, sourceTag, spectrumMatcher, spectrumMatcher.sourceSum, spectrumMatcher.sourceBlockCount);

        dropValuesThatAreNotFinite (*xml);

        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
    }

    // Every parameter reaches the engine, changed or not, also after a bad block,
    // with the value it holds when it goes in: automation that arrives meanwhile
    // on the audio thread is never undone.
    for (int i = 0; i < numParameters; ++i)
        applyParameter (i, Push::always);

    spectrumMatcher.restartCapture();

    const std::lock_guard<std::mutex> lock (spectrumMatcher.mutex);
    spectrumMatcher.computeCorrectionCurve();
}
