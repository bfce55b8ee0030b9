#include "engine/ImpulseResponseDesign.h"

// Placeholder until the minimum-phase design lands: every design fails, so the
// engine falls back to a unit impulse.
DesignedImpulseResponse designImpulseResponse (const float*, const ImpulseResponseSettings&, juce::dsp::FFT&)
{
    return {};
}
