#pragma once

#include "processor/PluginProcessor.h"
#include "support/RealtimeProbe.h"

#include <thread>

// Host automation during playback, as JUCE's VST3 client delivers it: on a thread
// of its own, each of the twelve parameters is set to each value and the
// processor's listener is told. Returns what the listener calls allocated,
// freed and locked.
inline realtime::Counts automateEveryParameterOnAnotherThread (MurkwellAudioProcessor& processor)
{
    realtime::Counts counts;

    std::thread audio ([&]
    {
        for (const float value : { 0.61f, 0.1f, 0.3f, 1.0f, 0.0f })
        {
            for (int index = 0; index < numParameters; ++index)
            {
                juce::AudioProcessorParameter& parameter = processor.getParameterByIndex (index);
                parameter.setValue (value);

                const realtime::ScopedProbe probe;
                processor.parameterValueChanged (index, value);
                counts.allocations += probe.counts().allocations;
                counts.frees += probe.counts().frees;
                counts.locks += probe.counts().locks;
            }
        }
    });

    audio.join();
    return counts;
}
