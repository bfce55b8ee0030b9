// Feeds arbitrary bytes to the processor as a stored plug-in state. Whatever
// the bytes, the restore must end with every parameter a number in range and
// pushed into the engine, both sums finite, both counts able to take one more
// frame, the capture restarted and the live view empty.
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
MurkwellAudioProcessor& processor()
{
    // Both live for the whole run and are never destroyed: at exit, JUCE's own
    // statics may already be gone.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new MurkwellAudioProcessor();
    juce::ignoreUnused (juce);
    return *instance;
}

void require (bool condition)
{
    if (! condition)
        std::abort();
}

bool allFinite (const SpectrumMatcher::Spectrum& sum)
{
    return std::all_of (sum.begin(), sum.end(), [] (float bin) { return std::isfinite (bin); });
}

bool canCountOneMore (int count)
{
    return count >= 0 && count < std::numeric_limits<int>::max();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();
    p.setStateInformation (data, (int) size);

    auto& engine = p.spectrumMatcher;

    for (int i = 0; i < numParameters; ++i)
    {
        const auto value = p.getParameterByIndex (i).getValue();
        require (value >= 0.0f && value <= 1.0f);
        require (engine.parameterValues[(size_t) i].load() == value);
    }

    const std::lock_guard<std::mutex> lock (engine.mutex);
    require (engine.liveHistory.empty());
    require (engine.correctionCurve[4096] == 1.0f);
    require (allFinite (engine.targetSum) && allFinite (engine.sourceSum));
    require (canCountOneMore (engine.targetBlockCount) && canCountOneMore (engine.sourceBlockCount));
    return 0;
}
