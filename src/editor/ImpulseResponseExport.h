#pragma once

#include "editor/FileAlert.h"
#include "engine/SpectrumMatcher.h"

#include <optional>
#include <vector>

// The impulse-response export: the engine's current impulse response as a 24-bit
// mono WAV file at the rate it was designed for, to be used in any convolution
// processor. Message thread.

struct ImpulseResponseCopy
{
    std::vector<float> samples; // empty while no impulse response exists
    int sampleRate = 0;         // the engine's `irSampleRate`
};

// Copies the impulse response under the engine mutex (the caller must not hold
// it), so that the file work never blocks the worker.
ImpulseResponseCopy copyImpulseResponse (SpectrumMatcher& engine);

// A whole WAV file in memory, as JUCE's WAV writer makes it with no metadata:
// integer PCM of that many bits (32 bits are floating point). Empty when JUCE
// makes no writer for these settings.
juce::MemoryBlock encodeWav (const float* const* channels, int numChannels, int numSamples,
                             double sampleRate, int bitsPerSample);

// The whole WAV file as JUCE's WAV writer makes it: integer PCM, 24 bits, one
// channel, no metadata. Values at or beyond +1.0 and -1.0 become the largest and
// smallest 24-bit values. No samples give a valid file of 0 samples.
juce::MemoryBlock encodeImpulseResponseWav (const ImpulseResponseCopy& response);

// Writes the file, replacing one of that name only once the new one is complete.
// Returns the alert to show, or nothing when the file was written.
std::optional<FileAlert> exportImpulseResponse (const juce::File& file, const ImpulseResponseCopy& response);
