// The plug-in state: the parameter tree plus both spectrum sums with their frame
// counts, in JUCE's binary XML wrapper.
#include "processor/IntegerReading.h"
#include "processor/ParserInputChecks.h"
#include "processor/PluginProcessor.h"

static_assert (JUCE_LITTLE_ENDIAN, "the stored spectra are little-endian floats, copied as they lie in memory");

namespace
{
constexpr auto targetTag = "TargetFrequencyResponse";
constexpr auto sourceTag = "SourceFrequencyResponse";
constexpr auto countAttribute = "blocksProcessed";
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

// Decodes a stored spectrum straight into the engine's sum. The stream is laid
// over the sum's own bytes, so a text of any length can never write past them;
// a short or broken text leaves the rest of the sum as it was. A missing element
// leaves that side untouched.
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

    const std::lock_guard<std::mutex> lock (engine.mutex);
    juce::MemoryOutputStream out (sum.data(), sizeof (sum));
    juce::Base64::convertFromBase64 (out, text);
    blockCount = storedCount;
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
