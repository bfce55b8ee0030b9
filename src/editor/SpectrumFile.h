#pragma once

#include "editor/FileAlert.h"
#include "engine/SpectrumMatcher.h"

#include <optional>
#include <vector>

// ".spectrum" files: a recorded average spectrum kept as text. The first line is
// the sample rate the spectrum was recorded at, as a decimal integer; then bins
// 0 to 4095, one value per line with eight decimals. Lines are separated by
// CR LF, with no line break after the last.
//
// Message thread. Functions that take the engine take its mutex themselves, so
// their caller must not hold it.

enum class SpectrumSide { target, source };

// Value lines in a file: bins 0 to 4095. The rest of the 8192 bins mirror them.
constexpr int spectrumFileValueCount = engine::nyquistBin;

// Whether the side holds a recording (a count above 0). Only then is there an
// average to save: "Save Spectrum" is offered for a side only while this is true.
bool hasRecordedSpectrum (SpectrumMatcher& engine, SpectrumSide side);

// The side's average with its gain applied, as the plot shows it: 8192 values,
// copied under the engine mutex. Take it when the user chooses "Save Spectrum",
// before the dialog opens. Empty when the side holds no recording.
std::vector<float> spectrumToSave (SpectrumMatcher& engine, SpectrumSide side);

// The text of a file for the rate and the first 4096 values.
juce::String formatSpectrumText (int sampleRate, const float* values);

// Writes a file with the rate and the first 4096 values, replacing a file of that
// name only once the new one is complete. Values that no load would take back (not
// finite, negative, or fewer than 4096 of them, as from an empty side) are
// refused before anything is written. Returns the alert to show, or nothing when
// the file was written.
std::optional<FileAlert> writeSpectrumFile (const juce::File& file, int sampleRate, const std::vector<float>& values);

// A file read and checked: the 4096 values and the rate, when the first line
// holds one (a number above 0).
struct SpectrumFileContent
{
    std::vector<float> values;
    std::optional<int> sampleRate;
};

// Either the content or, when the file is refused, the reason in a sentence.
struct SpectrumFileReading
{
    std::optional<SpectrumFileContent> content;
    juce::String refusal;
};

// Reads a file: only a regular file of at most 4 MiB (a pipe, a device or a
// socket is refused without waiting for it), an optional UTF-8 byte order mark
// dropped, lines split at CR LF, LF or a lone CR (a final line break makes one
// more, empty, line). It must hold exactly 4097 lines; value lines are read as
// numbers (a line without one counts as 0) and must be finite and not negative,
// and no number in them may have more integer or exponent digits than
// keepsNumberRule allows.
SpectrumFileReading readSpectrumFile (const juce::File& file);

// The outcome of "Load Spectrum" once the user has chosen a file.
struct SpectrumLoad
{
    bool loaded = false;             // the side now holds the file's values with a count of 1
    std::optional<FileAlert> alert;  // a refusal, or "Samplerate Difference" for a loaded file
};

// Reads the file and, when it is accepted, hands its values to that side of the
// engine (setTargetSpectrum or setSourceSpectrum); the other side is not touched.
// A refused file leaves the engine as it was.
SpectrumLoad loadSpectrumFile (SpectrumMatcher& engine, SpectrumSide side, const juce::File& file);
