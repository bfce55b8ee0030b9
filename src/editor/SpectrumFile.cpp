/*
 * Saves a side's recorded average as text and loads such a file back into the engine.
 * spectrumToSave copies the average with its gain under the engine mutex, and writeSpectrumFile
 * checks the copy, formats it and replaces the chosen file in one piece. readText fetches at most
 * 4 MiB of a regular file, readSpectrumFile checks the line count and every value line, and
 * loadSpectrumFile passes accepted values to the chosen side, adding a notice when the rates
 * differ.
 */
#include "editor/SpectrumFile.h"

#include "engine/AddWithGain.h"
#include "processor/ByteOrderMark.h"
#include "processor/FileReading.h"
#include "processor/FileReplacement.h"
#include "processor/IntegerReading.h"
#include "processor/ParserInputChecks.h"

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
// One sample-rate line plus one line per value: 4096 values make 4097 lines.
constexpr int lineCount = spectrumFileValueCount + 1;
constexpr int decimals = 8;
// The break is placed only between lines, so a written file has no trailing break; a trailing
// break would add a 4098th, empty, line that readSpectrumFile refuses.
constexpr auto lineBreak = "\r\n";

// The integer digits of the largest float (3.4e38): a value line with more
// holds no float, and JUCE's reader would make a wrong one of enough of them.
constexpr int longestValueIntegerDigits = std::numeric_limits<float>::max_exponent10 + 1;

// No spectrum file comes near this (4097 lines of at most 50 characters); no
// more of a larger file is read.
constexpr size_t largestFileBytes = 4 * 1024 * 1024;

// Fixed notation with eight decimals, as the standard stream writes the value
// widened to double: the text juce::String (value, 8) gives, but always in the
// classic locale. JUCE's stream takes the process's global locale, and a host
// that sets one would get decimal commas and digit grouping into the file.
juce::String formatValue (float value)
{
    std::ostringstream text;
    text.imbue (std::locale::classic());
    text << std::fixed;
    text.precision (decimals);
    text << (double) value;
    return text.str();
}

// NaN fails both comparisons and infinity exceeds the float maximum, so both are refused. Negative
// zero passes, since -0.0 >= 0.0 holds.
bool isMagnitude (double value)
{
    return value >= 0.0 && value <= (double) std::numeric_limits<float>::max();
}

// Reads the block count, so the caller must hold the engine mutex; both callers here take it
// first.
int& countOf (SpectrumMatcher& engine, SpectrumSide side)
{
    return side == SpectrumSide::target ? engine.targetBlockCount : engine.sourceBlockCount;
}

juce::String quoted (const juce::File& file) { return "\"" + file.getFileName() + "\""; }

// readSpectrumFile tells a refusal from success by a non-empty reason, so each reason given here
// must have text.
SpectrumFileReading refused (const juce::String& reason) { return { std::nullopt, reason }; }

SpectrumFileReading readText (const juce::File& file, juce::String& text)
{
    const auto reading = readRegularFile (file, largestFileBytes);

    switch (reading.outcome)
    {
        case FileReading::Outcome::folder:
            return refused (quoted (file) + " is a folder, not a file.");
        case FileReading::Outcome::notRegularFile:
            return refused (quoted (file) + " is not a file that can be read: it is a device, a pipe or a socket.");
        case FileReading::Outcome::tooLarge:
            return refused (quoted (file) + " is not a spectrum file: it is far larger than one.");
        case FileReading::Outcome::failed:
            return refused (quoted (file) + " could not be read: " + reading.error + ".");
        case FileReading::Outcome::read:
            break;
    }

    const auto& bytes = reading.bytes;

    // A file holding only a byte order mark counts as empty here.
    if (withoutByteOrderMark (bytes.getData(), bytes.getSize()).empty())
        return refused (quoted (file) + " is empty.");

    // JUCE drops one byte order mark itself; what follows it is not empty.
    text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    // No content and no refusal: readSpectrumFile takes this as "go on" and fills the content
    // itself.
    return {};
}
} // namespace

bool hasRecordedSpectrum (SpectrumMatcher& engine, SpectrumSide side)
{
    const std::lock_guard<std::mutex> lock (engine.mutex);
    return countOf (engine, side) > 0;
}

std::vector<float> spectrumToSave (SpectrumMatcher& engine, SpectrumSide side)
{
    const auto isTarget = side == SpectrumSide::target;
    const std::lock_guard<std::mutex> lock (engine.mutex);
    const auto count = countOf (engine, side);

    // The empty vector is later refused by writeSpectrumFile as fewer than 4096 values.
    if (count <= 0)
        return {};

    const auto gain = (isTarget ? engine.targetGain : engine.sourceGain).load();
    const auto& sum = isTarget ? engine.targetSum : engine.sourceSum;

    std::vector<float> values ((size_t) engine::frameSize, 0.0f);
    // The scale gain / count is formed once, then each bin becomes 0 + sum × scale. For example,
    // sum 6, count 3 and gain 2 give a scale of 2/3 and a value of 4.
    addWithGain (values.data(), sum.data(), gain / (float) count, engine::frameSize);
    return values;
}

juce::String formatSpectrumText (int sampleRate, const float* values)
{
    juce::StringArray lines;
    lines.ensureStorageAllocated (lineCount);
    // The rate goes in as a plain decimal integer, which leadingIntOf reads back on load.
    lines.add (juce::String (sampleRate));

    for (int i = 0; i < spectrumFileValueCount; ++i)
        lines.add (formatValue (values[i]));

    return lines.joinIntoString (lineBreak);
}

std::optional<FileAlert> writeSpectrumFile (const juce::File& file, int sampleRate, const std::vector<float>& values)
{
    // Checked before the loop, which indexes the first 4096 values.
    if (values.size() < (size_t) spectrumFileValueCount)
        return FileAlert { juce::MessageBoxIconType::WarningIcon, spectrumNotSavedTitle,
                           "There is no recorded spectrum to save. Nothing was written." };

    // Any bin that isMagnitude rejects stops the save before a byte is written, so a saved file
    // always loads again.
    for (int i = 0; i < spectrumFileValueCount; ++i)
        if (! isMagnitude ((double) values[(size_t) i]))
            return FileAlert { juce::MessageBoxIconType::WarningIcon, spectrumNotSavedTitle,
                               "The spectrum holds a value that is not a magnitude (bin " + juce::String (i)
                                   + "), so it could not be loaded again. Nothing was written." };

    const auto text = formatSpectrumText (sampleRate, values.data());
    // The text is ASCII digits, points and line breaks, so its UTF-8 bytes are the file's bytes.
    const auto written = replaceFileWhole (file, text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (written.failed())
        return writeFailedAlert (spectrumNotSavedTitle, "The spectrum", file, written);

    return std::nullopt;
}

SpectrumFileReading readSpectrumFile (const juce::File& file)
{
    juce::String text;
    auto reading = readText (file, text);

    if (reading.refusal.isNotEmpty())
        return reading;

    juce::StringArray lines;
    lines.addLines (text);

    // Any mismatch refuses the file. For example, a saved file with one line break added at the
    // end has 4098 lines.
    if (lines.size() != lineCount)
        return refused (quoted (file) + " is not a spectrum file: it has " + juce::String (lines.size())
                        + (lines.size() == 1 ? " line" : " lines") + " where a spectrum file has " + juce::String (lineCount)
                        + " (the sample rate, then " + juce::String (spectrumFileValueCount) + " values).");

    SpectrumFileContent content;
    content.values.reserve ((size_t) spectrumFileValueCount);

    for (int line = 1; line < lineCount; ++line)
    {
        // Read in double: a value beyond the range of float becomes no float at all.
        // JUCE's reader overflows on digits beyond the number rule: it never sees them.
        const auto& valueLine = lines[line];
        // A line that breaks the digit rule becomes NaN, and isMagnitude refuses it on the next
        // step.
        const auto value = keepsNumberRule (valueLine.toRawUTF8(), valueLine.getNumBytesAsUTF8(), longestValueIntegerDigits)
                               ? valueLine.getDoubleValue()
                               : std::numeric_limits<double>::quiet_NaN();

        if (! isMagnitude (value))
            return refused (quoted (file) + " is not a spectrum file: line " + juce::String (line + 1) + " holds \""
                            + valueLine.substring (0, 40) + "\", which is not a magnitude (a finite number, 0 or above).");

        // isMagnitude capped the value at the float maximum, so this conversion cannot overflow.
        content.values.push_back ((float) value);
    }

    // A first line without a positive integer leaves the rate empty; the values are still
    // accepted.
    if (const auto rate = leadingIntOf (lines[0]); rate > 0)
        content.sampleRate = rate;

    reading.content = std::move (content);
    return reading;
}

SpectrumLoad loadSpectrumFile (SpectrumMatcher& engine, SpectrumSide side, const juce::File& file)
{
    auto reading = readSpectrumFile (file);
    const auto sideName = side == SpectrumSide::target ? "target" : "source";

    if (! reading.content)
        return { false, FileAlert { juce::MessageBoxIconType::WarningIcon, spectrumNotLoadedTitle,
                                    reading.refusal + "\nThe " + sideName + " spectrum is unchanged." } };

    const auto rate = reading.content->sampleRate;

    if (side == SpectrumSide::target)
        engine.setTargetSpectrum (std::move (reading.content->values));
    else
        engine.setSourceSpectrum (std::move (reading.content->values));

    SpectrumLoad load { true, std::nullopt };

    // The mismatch is only an information alert: the values are already set and loaded stays true.
    if (rate && *rate != engine.sampleRate.load())
        load.alert = FileAlert { juce::MessageBoxIconType::InfoIcon, "Samplerate Difference",
                                 "The samplerate of this spectrum does not match your currently selected samplerate" };

    return load;
}
