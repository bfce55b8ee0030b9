#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SpectrumMatcher;

// The editor's display: the target, source and correction curves (or the live
// spectrum alone while "Live" is on) over a log-frequency grid, or the current
// impulse response as a waveform. It reads the engine and changes nothing in it.
// Message thread only; the engine mutex is held only while a copy is made.
class FrequencyPlot : public juce::Component
{
public:
    FrequencyPlot();
    ~FrequencyPlot() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool showImpulseResponse = false;
    SpectrumMatcher* matcher = nullptr; // set by the editor before it is shown; outlives the plot
    int lastDrawnCounter = -1;          // the engine's changeCounter as the last paint read it

private:
    void paintGrid (juce::Graphics& g) const;
    void paintSpectra (juce::Graphics& g);
    void paintImpulseResponse (juce::Graphics& g);
};
