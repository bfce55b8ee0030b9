#pragma once

// The twelve automatable parameters. The index is the common key of the whole
// plug-in: the processor's listener, the engine and the editor all address a
// parameter by it, and the order of the layout makes JUCE use the same index.
namespace ParameterIndex
{
enum : int
{
    smooth,
    lows,
    highs,
    amount,
    irLength,
    samplerate,
    outputLevel,
    stereoIn,
    gainTarget,
    gainSource,
    audition,
    live,
    count
};
}

constexpr int numParameters = ParameterIndex::count;

// The real value the engine works with, from a normalised value 0 to 1.
double mapParameterValue (double normalisedValue, int index);
