#pragma once

#include "engine/SpectrumMatcher.h"

// Stops an engine's worker the way its destructor would, so that a test can
// drive every worker pass itself and nothing changes behind its back.
inline void stopWorker (SpectrumMatcher& engine)
{
    if (! engine.stopRequested.exchange (true))
        engine.workerThread.join();
}

// An engine without a running worker.
struct QuietEngine
{
    QuietEngine() { stopWorker (engine); }
    SpectrumMatcher engine;
};
