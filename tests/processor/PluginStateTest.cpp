/*
 * Tests how the processor saves its state with getStateInformation and reads it back with
 * setStateInformation, covering both the parameters and the spectrum engine. The fixture stops the
 * engine's worker, so only the test touches the engine's fields. Its helpers save a block, restore
 * a raw block or an edited XML tree, and write the target and source sums and counts directly.
 * Most tests take a saved state, damage or rewrite part of its XML, restore it, and then check
 * which parameters and which side of the engine changed. The random spectra carry a negative zero
 * and the smallest subnormal, so the byte-for-byte comparison catches any loss through text or
 * arithmetic.
 */
#include "processor/PluginProcessor.h"
#include "support/StoppedWorker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using Spectrum = SpectrumMatcher::Spectrum;

// The seed makes the spectrum repeatable. Every bin is drawn from 0 to 3, then bins 17 and 18 are
// overwritten with values that a float equality test or a careless decimal round trip would not
// tell apart from plain zero.
Spectrum randomSpectrum (juce::int64 seed)
{
    Spectrum s;
    juce::Random random (seed);
    for (auto& bin : s)
        bin = random.nextFloat() * 3.0f;
    s[17] = -0.0f;                                   // sign of zero
    s[18] = std::numeric_limits<float>::denorm_min(); // smallest subnormal
    return s;
}

bool sameBits (const Spectrum& a, const Spectrum& b)
{
    // Compares raw bytes instead of floats, so -0.0 differs from 0.0 and two identical NaN
    // patterns compare equal. It covers sizeof (Spectrum) bytes, the whole sum.
    return std::memcmp (a.data(), b.data(), sizeof (Spectrum)) == 0;
}

// A processor whose worker is stopped, so nothing but the test touches the engine.
struct StateTest : ::testing::Test
{
    // With the worker stopped, the sums, counts and parameter copies change only through the test
    // and the processor calls it makes, so every expectation below is exact.
    void SetUp() override { stopWorker (processor.spectrumMatcher); }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block) { processor.setStateInformation (block.getData(), (int) block.getSize()); }

    void restoreXml (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        // copyXmlToBinary wraps the tree in the same magic, length and zero-terminated text that
        // the first test checks. An edited tree therefore goes through the normal read path.
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        restore (block);
    }

    std::unique_ptr<juce::XmlElement> savedXml()
    {
        const auto block = save();
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // Writes the sums and counts directly, without any capture, so the test knows the exact bytes
    // a save must hold.
    void setSpectra (const Spectrum& target, int targetCount, const Spectrum& source, int sourceCount)
    {
        auto& e = processor.spectrumMatcher;
        e.targetSum = target;
        e.targetBlockCount = targetCount;
        e.sourceSum = source;
        e.sourceBlockCount = sourceCount;
    }

    juce::RangedAudioParameter& parameter (int index) { return processor.getParameterByIndex (index); }

    MurkwellAudioProcessor processor;
    SpectrumMatcher& engine = processor.spectrumMatcher;
};
} // namespace

TEST_F (StateTest, WritesTheDocumentedBlock)
{
    const auto block = save();
    const auto* bytes = static_cast<const char*> (block.getData());

    // The block is four magic bytes, a four-byte little-endian text length, the text, and one
    // terminating zero. The stored length is therefore the size minus 9 (4 + 4 + 1).
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    // Reading a C string from byte 8 works only because of the zero checked just above.
    EXPECT_TRUE (juce::String (bytes + 8).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Varnelle>"));

    const auto xml = savedXml();
    ASSERT_NE (xml, nullptr);
    // The root holds twelve PARAM children followed by the two spectrum elements, with the target
    // at index 12.
    ASSERT_EQ (xml->getNumChildElements(), 14);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE (xml->getChildElement (i)->hasTagName ("PARAM"));

    // A new instance: zero sums and counts.
    for (const auto* tag : { "TargetFrequencyResponse", "SourceFrequencyResponse" })
    {
        const auto* element = xml->getChildByName (tag);
        ASSERT_NE (element, nullptr) << tag;
        EXPECT_EQ (element->getIntAttribute ("blocksProcessed", -1), 0);
        const auto text = element->getAllSubText();
        // Base64 uses four characters per three bytes. A trailing "A=" rather than "==" means
        // exactly one padding character, so the last group held two zero bytes.
        EXPECT_EQ (text.length(), 43692);
        EXPECT_TRUE (text.endsWith ("A=") && ! text.endsWith ("=="));
        // The text must be exactly JUCE's Base64 of an all-zero sum, with nothing else mixed into
        // the element.
        EXPECT_EQ (text, juce::Base64::toBase64 (Spectrum {}.data(), sizeof (Spectrum)));
    }
    EXPECT_EQ (xml->getChildElement (12)->getTagName(), "TargetFrequencyResponse");
}

TEST_F (StateTest, RoundTripIsBitExact)
{
    const auto target = randomSpectrum (1), source = randomSpectrum (2);
    setSpectra (target, 12, source, 7);
    parameter (ParameterIndex::smooth).setValueNotifyingHost (0.3f);
    parameter (ParameterIndex::gainSource).setValueNotifyingHost (0.9f);
    parameter (ParameterIndex::live).setValueNotifyingHost (1.0f);
    const auto block = save();
    // The values are read after saving, so they are the grid values the block actually holds, not
    // the ones that were requested.
    std::vector<float> values;
    for (int i = 0; i < numParameters; ++i)
        values.push_back (parameter (i).getValue());

    MurkwellAudioProcessor other;
    stopWorker (other.spectrumMatcher);
    other.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_TRUE (sameBits (other.spectrumMatcher.targetSum, target));
    EXPECT_TRUE (sameBits (other.spectrumMatcher.sourceSum, source));
    EXPECT_EQ (other.spectrumMatcher.targetBlockCount, 12);
    EXPECT_EQ (other.spectrumMatcher.sourceBlockCount, 7);
    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_EQ (other.getParameterByIndex (i).getValue(), values[(size_t) i]) << parameterIds[(size_t) i];
        // A restore also pushes each value into the engine's own copy, not just into the
        // host-facing parameter.
        EXPECT_EQ (other.spectrumMatcher.parameterValues[(size_t) i], values[(size_t) i]) << parameterIds[(size_t) i];
    }

    // What a restore always does: the capture and the live view restart, the curve is fresh.
    EXPECT_EQ (other.spectrumMatcher.fifoPos, 0);
    EXPECT_TRUE (other.spectrumMatcher.liveHistory.empty());
    EXPECT_TRUE (other.spectrumMatcher.rebuildNeeded);
}

TEST_F (StateTest, BlocksWithoutUsableXmlChangeNothingButStillPushEveryParameter)
{
    const auto target = randomSpectrum (3);
    setSpectra (target, 5, target, 6);
    const auto good = save();
    const auto* bytes = static_cast<const char*> (good.getData());

    // swapIfBigEndian keeps the four length bytes little-endian whatever the host's byte order.
    auto withLength = [&] (juce::uint32 length)
    {
        juce::MemoryBlock block (good);
        auto littleEndian = juce::ByteOrder::swapIfBigEndian (length);
        block.copyFrom (&littleEndian, 4, 4);
        return block;
    };
    auto withMagic = [&] (const char* magic) { juce::MemoryBlock block (good); block.copyFrom (magic, 0, 4); return block; };
    // The four bytes at offset 60 fall just past the root's opening tag, inside the text, and make
    // it fail to parse.
    auto brokenXml = [&] { juce::MemoryBlock block (good); block.copyFrom ("<<<<", 60, 4); return block; };

    struct Case { const char* name; juce::MemoryBlock block; };
    // Each case damages one layer: no data, only the header, the wrong magic, a zero length, a
    // length that is negative read as a signed int, and text that does not parse.
    const Case cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (bytes, 8) },
        { "other magic", withMagic ("VC1!") },
        { "length 0", withLength (0) },
        { "length with its top bit set", withLength (0x80000010u) },
        { "text that does not parse", brokenXml() },
    };

    for (const auto& c : cases)
    {
        // State is spoiled afresh for each case because the previous restore has already reset the
        // capture and recomputed the curve.
        parameter (ParameterIndex::lows).setValueNotifyingHost (0.25f);
        engine.lowsHz = -1.0f;            // only a push can repair these
        engine.liveHistory.resize (2);
        engine.fifoPos = 99;
        engine.correctionCurve.fill (-5.0f);

        restore (c.block);

        // The stored sums and counts survive every broken block. Still, the parameters are pushed
        // and the capture, live history and curve restart, just as after a good restore.
        EXPECT_TRUE (sameBits (engine.targetSum, target)) << c.name;
        EXPECT_EQ (engine.targetBlockCount, 5) << c.name;
        EXPECT_EQ (engine.sourceBlockCount, 6) << c.name;
        EXPECT_EQ (parameter (ParameterIndex::lows).getValue(), 0.25f) << c.name;
        EXPECT_EQ (engine.lowsHz, (float) mapParameterValue (0.25, ParameterIndex::lows)) << c.name;
        EXPECT_TRUE (engine.liveHistory.empty()) << c.name;
        EXPECT_EQ (engine.fifoPos, 0) << c.name;
        // One bin is enough to show the curve was recomputed rather than left at the planted -5.
        EXPECT_NE (engine.correctionCurve[4096], -5.0f) << c.name;
    }
}

TEST_F (StateTest, SpectrumElementsAreReadAsFarAsTheyReach)
{
    const auto before = randomSpectrum (4);
    const auto full = randomSpectrum (5);
    const auto fullText = juce::Base64::toBase64 (full.data(), sizeof (Spectrum));

    struct Case
    {
        const char* name;
        juce::String text;
        const char* count;   // nullptr: no attribute
        int expectedCount;
        size_t bytesReplaced;
    };

    // bytesReplaced counts how many leading bytes of the sum take decoded data. For example, 100
    // characters decode to 75 bytes, and a foreign character at index 400 stops decoding after 400
    // characters, which is 300 bytes. Text longer than a spectrum fills it exactly. A missing
    // count reads as 1 and a non-numeric one as 0. Empty text replaces no bytes but still sets the
    // count.
    const Case cases[] = {
        { "whole", fullText, "9", 9, sizeof (Spectrum) },
        { "without blocksProcessed", fullText, nullptr, 1, sizeof (Spectrum) },
        { "count that is not a number", fullText, "many", 0, sizeof (Spectrum) },
        { "largest count that can take one more frame", fullText, "2147483646", 2147483646, sizeof (Spectrum) },
        { "100 characters, no padding", fullText.substring (0, 100), "2", 2, 75 },
        { "longer than a spectrum", fullText.dropLastCharacters (1) + fullText + fullText, "3", 3, sizeof (Spectrum) },
        { "broken off by a foreign character", fullText.substring (0, 400) + "*" + fullText.substring (401), "4", 4, 300 },
        { "empty", juce::String(), "5", 5, 0 },
    };

    for (const auto& c : cases)
    {
        // Both sides go back to the same sum and count before each case, so one case's partial
        // write cannot leak into the next.
        setSpectra (before, 11, before, 11);
        auto xml = savedXml();
        auto* element = xml->getChildByName ("TargetFrequencyResponse");
        // Only the case's own text and attribute remain on the target element.
        element->deleteAllChildElements();
        element->removeAttribute ("blocksProcessed");
        if (c.text.isNotEmpty())
            element->addTextElement (c.text);
        if (c.count != nullptr)
            element->setAttribute ("blocksProcessed", c.count);

        restoreXml (*xml);

        Spectrum expected = before;
        // The expected sum is the old one with its leading bytes replaced. With 75 bytes, that is
        // eighteen whole floats plus three bytes of the nineteenth.
        std::memcpy (expected.data(), full.data(), c.bytesReplaced);
        EXPECT_TRUE (sameBits (engine.targetSum, expected)) << c.name;
        EXPECT_EQ (engine.targetBlockCount, c.expectedCount) << c.name;
        EXPECT_TRUE (sameBits (engine.sourceSum, before)) << c.name; // the other side is read from its own element
        EXPECT_EQ (engine.sourceBlockCount, 11) << c.name;
    }
}

TEST_F (StateTest, AMissingSpectrumElementKeepsThatSide)
{
    const auto before = randomSpectrum (6);
    setSpectra (before, 3, before, 4);
    auto xml = savedXml();
    // The saved state now lacks the source element, while the target element still holds the first
    // sum.
    xml->removeChildElement (xml->getChildByName ("SourceFrequencyResponse"), true);
    // After saving, the target changes and the source stays as saved. The restore must bring the
    // target back and leave the source as it is.
    setSpectra (randomSpectrum (7), 8, before, 4);
    parameter (ParameterIndex::amount).setValueNotifyingHost (0.1f);

    restoreXml (*xml);

    EXPECT_TRUE (sameBits (engine.targetSum, before));
    EXPECT_EQ (engine.targetBlockCount, 3);
    EXPECT_TRUE (sameBits (engine.sourceSum, before));
    EXPECT_EQ (engine.sourceBlockCount, 4);
    // The parameters are replaced even though one spectrum element is missing; amount returns to
    // its saved value of 1.
    EXPECT_EQ (parameter (ParameterIndex::amount).getValue(), 1.0f);
}

TEST_F (StateTest, RootTagDecidesWhetherTheParametersAreReplaced)
{
    parameter (ParameterIndex::highs).setValueNotifyingHost (0.2f);
    const auto stored = savedXml();
    const auto spectrum = randomSpectrum (8);

    for (const auto* tag : { "VARNELLE", "Murkwell" })
    {
        auto xml = std::make_unique<juce::XmlElement> (*stored);
        xml->setTagName (tag);
        parameter (ParameterIndex::highs).setValueNotifyingHost (0.9f);
        setSpectra (spectrum, 1, spectrum, 1);

        restoreXml (*xml);

        // The root tag is compared without regard to case. "VARNELLE" brings back the saved 0.2,
        // while "Murkwell" leaves the 0.9 set just before.
        const bool replaced = juce::String (tag).equalsIgnoreCase ("Varnelle");
        EXPECT_FLOAT_EQ (parameter (ParameterIndex::highs).getValue(), replaced ? 0.2f : 0.9f) << tag;
        // Under either tag the counts come back as the 0 saved from the fresh instance,
        // overwriting the 1 set before the restore.
        EXPECT_EQ (engine.targetBlockCount, 0) << tag; // the spectra are read under any tag
    }
}

TEST_F (StateTest, AParameterMissingFromTheStoredListStillReachesTheEngine)
{
    auto xml = savedXml();
    // Removes only the first PARAM whose id is "Amount", then stops, since the iterator must not
    // continue after its element is deleted.
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == "Amount")
        {
            xml->removeChildElement (child, true);
            break;
        }

    parameter (ParameterIndex::amount).setValueNotifyingHost (0.4f);
    // The engine value is spoiled so that only a push made by the restore can make it match the
    // parameter, whatever value the parameter ends up with.
    engine.amount = -1.0f;
    restoreXml (*xml);

    EXPECT_EQ (engine.amount, parameter (ParameterIndex::amount).getValue());
}

// States a damaged or hostile project could hold. A stored value that is not a
// number takes the default, a finite one outside 0 to 1 is clamped, and a count
// or sum that no recording gives leaves that side as it was.
TEST_F (StateTest, CraftedValuesGiveTheDocumentedResults)
{
    const auto gainDefault = parameterDefaults[(size_t) ParameterIndex::gainTarget];

    struct ValueCase { const char* stored; float expected; };
    const ValueCase values[] = {
        { "nan", gainDefault },
        { "-NaN", gainDefault },
        { "inf", gainDefault },
        { "-inf", gainDefault },
        { "-1e999", gainDefault },     // JUCE reads an overflowing exponent as infinite
        { "1e300", 1.0f },             // finite, beyond float: clamped
        { "1.5", 1.0f },
        { "-0.25", 0.0f },
        { "0x1p-2", 0.0f },            // JUCE reads the leading 0 and stops at the 'x'
        { " 0.25", 0.25f },
        { "0.0004999999655410647", 0.0005f },
    };
    auto& gain = parameter (ParameterIndex::gainTarget);
    // Maps a value through the parameter's range and back, snapping it to the same step a restored
    // value lands on. The long decimal then expects 0.0005.
    const auto onGrid = [&] (float value) { return gain.convertTo0to1 (gain.convertFrom0to1 (value)); };

    for (const auto& c : values)
    {
        // Starting each case at 0.9 makes a case that yields the default or a clamped value
        // visibly different from the prior value.
        parameter (ParameterIndex::gainTarget).setValueNotifyingHost (0.9f);
        auto xml = savedXml();
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == "GainTarget")
                child->setAttribute ("value", c.stored);

        restoreXml (*xml);

        EXPECT_EQ (gain.getValue(), onGrid (c.expected)) << c.stored;
        EXPECT_EQ (engine.parameterValues[(size_t) ParameterIndex::gainTarget], gain.getValue()) << c.stored;
        // Even for non-finite stored text, the gain the engine derives must stay finite.
        EXPECT_TRUE (std::isfinite (engine.targetGain.load())) << c.stored;
        // Saving again must write the cleaned value, not the text that was restored.
        const auto saved = savedXml();
        for (auto* child : saved->getChildWithTagNameIterator ("PARAM"))
        {
            if (child->getStringAttribute ("id") == "GainTarget")
            {
                EXPECT_EQ ((float) child->getDoubleAttribute ("value"), onGrid (c.expected)) << c.stored << ": saved clean";
            }
        }
    }

    // JUCE takes a value from any child of the root whose "id" names the parameter.
    parameter (ParameterIndex::gainTarget).setValueNotifyingHost (0.9f);
    auto withOtherTag = savedXml();
    // This child has an unrelated tag but names the parameter by id, so its "nan" still resets the
    // parameter to its default.
    auto* other = withOtherTag->createNewChildElement ("Other");
    other->setAttribute ("id", "GainTarget");
    other->setAttribute ("value", "nan");
    restoreXml (*withOtherTag);
    EXPECT_EQ (gain.getValue(), onGrid (gainDefault));

    const auto before = randomSpectrum (9);
    // Each text is a full spectrum, seed 10, with bin 123 replaced, so only that one value and the
    // count differ between cases.
    const auto withValue = [] (float value)
    {
        auto s = randomSpectrum (10);
        s[123] = value;
        return juce::Base64::toBase64 (s.data(), sizeof (Spectrum));
    };
    const auto finiteText = withValue (1.0f);

    struct SideCase { const char* name; const char* count; juce::String text; bool replaced; };
    // A negative count, a count at the int maximum or past it, or a non-finite bin leaves the side
    // untouched. A count of 0 and the largest finite float are accepted.
    const SideCase sides[] = {
        { "negative count", "-1", finiteText, false },
        { "count that one more frame would overflow", "2147483647", finiteText, false },
        { "count that wraps to a negative one", "4294967295", finiteText, false },
        { "smallest int", "-2147483648", finiteText, false },
        { "count of 0", "0", finiteText, true },
        { "a NaN in the sum", "3", withValue (std::numeric_limits<float>::quiet_NaN()), false },
        { "an infinity in the sum", "3", withValue (-std::numeric_limits<float>::infinity()), false },
        { "the largest float in the sum", "3", withValue (std::numeric_limits<float>::max()), true },
    };

    for (const auto& c : sides)
    {
        setSpectra (before, 11, before, 12);
        auto xml = savedXml();
        auto* element = xml->getChildByName ("TargetFrequencyResponse");
        element->deleteAllChildElements();
        element->addTextElement (c.text);
        element->setAttribute ("blocksProcessed", c.count);

        restoreXml (*xml);

        Spectrum stored;
        // The text is full length, so decoding it fills every byte of the uninitialised array with
        // the bytes a replacement would store.
        juce::MemoryOutputStream out (stored.data(), sizeof (stored));
        juce::Base64::convertFromBase64 (out, c.text);

        EXPECT_TRUE (sameBits (engine.targetSum, c.replaced ? stored : before)) << c.name;
        // When the side is replaced, the count is the attribute parsed as an int, for example 0 or
        // 3.
        EXPECT_EQ (engine.targetBlockCount, c.replaced ? juce::String (c.count).getIntValue() : 11) << c.name;
        EXPECT_TRUE (sameBits (engine.sourceSum, before)) << c.name;
        EXPECT_EQ (engine.sourceBlockCount, 12) << c.name;
    }
}

// JUCE's ValueTree reads a "base64:" attribute as a size and a block of that
// size; a state holding one is refused whole, like one that does not parse.
TEST_F (StateTest, ABinaryAttributeRefusesTheWholeState)
{
    const auto before = randomSpectrum (11);
    setSpectra (before, 4, before, 5);
    parameter (ParameterIndex::smooth).setValueNotifyingHost (0.7f);
    auto xml = savedXml();
    // The binary attribute sits on the root. Every change made after this save must survive the
    // restore.
    xml->setAttribute ("base64:value", "-1.AAAA");
    parameter (ParameterIndex::smooth).setValueNotifyingHost (0.2f);
    const auto smooth = parameter (ParameterIndex::smooth).getValue();
    // These counts differ from the saved 4 and 5, so a partly read state would show up here.
    setSpectra (before, 6, before, 7);

    restoreXml (*xml);

    EXPECT_EQ (parameter (ParameterIndex::smooth).getValue(), smooth);
    EXPECT_EQ (engine.targetBlockCount, 6);
    EXPECT_EQ (engine.sourceBlockCount, 7);
}

// JUCE writes a value below 0.001 with up to 20 decimals (0.0004999999655410647):
// every value a parameter can take near the bottom of its range, and a few above,
// must come back with the spectra and counts stored beside it.
TEST_F (StateTest, EveryGridValueNearTheBottomComesBackBitForBit)
{
    // Steps run from 0 to 0.002 in increments of 0.0001, the values JUCE writes with many
    // decimals, followed by a few ordinary ones up to 1.
    std::vector<float> steps;
    for (int step = 0; step <= 20; ++step)
        steps.push_back ((float) step * 0.0001f);
    for (const auto above : { 0.0021f, 0.0099f, 0.0123f, 0.35f, 0.9999f, 1.0f })
        steps.push_back (above);

    const auto target = randomSpectrum (12), source = randomSpectrum (13);
    setSpectra (target, 21, source, 34);

    MurkwellAudioProcessor other;
    stopWorker (other.spectrumMatcher);

    for (int index = 0; index < numParameters; ++index)
    {
        for (const auto step : steps)
        {
            parameter (index).setValueNotifyingHost (step);
            const auto value = parameter (index).getValue();
            const auto block = save();

            // The other instance is spoiled before each restore, so every check sees values from
            // this block and none left over.
            other.getParameterByIndex (index).setValueNotifyingHost (0.5f);
            other.spectrumMatcher.targetSum = {};
            other.spectrumMatcher.sourceBlockCount = 0;
            other.setStateInformation (block.getData(), (int) block.getSize());

            const auto restored = other.getParameterByIndex (index).getValue();
            // Compares the floats' bytes so that even a one-ulp difference after the decimal round
            // trip fails.
            ASSERT_EQ (std::memcmp (&restored, &value, sizeof (float)), 0) << parameterIds[(size_t) index] << " at " << value;
            ASSERT_TRUE (sameBits (other.spectrumMatcher.targetSum, target)) << parameterIds[(size_t) index] << " at " << value;
            ASSERT_TRUE (sameBits (other.spectrumMatcher.sourceSum, source));
            ASSERT_EQ (other.spectrumMatcher.targetBlockCount, 21);
            ASSERT_EQ (other.spectrumMatcher.sourceBlockCount, 34);
        }

        // Returns the swept parameter to its default so later saves differ from earlier ones only
        // in the parameter being swept.
        parameter (index).setValueNotifyingHost (parameterDefaults[(size_t) index]);
    }
}
