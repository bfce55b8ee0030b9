#include "editor/PluginEditor.h"
#include "processor/PluginSettings.h"

#include "common/ImageToolMain.h"
#include "DemoSignals.h"

#include <cstdlib>

// varnelle-editor-picture SPECTRUM.png IR.png: records pink noise as the target
// and the same noise through a peak filter as the source through a real
// processor, opens its editor at full size and paints it into
// the two files, once in each view.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int framesToRecord = 60;
constexpr float smoothing = 0.35f; // normalised "Smooth", as a user would set it
constexpr float noiseGain = 0.625f; // the demo noise at the level these pictures were drawn with

// Feeds pink noise (through the filter when given) until the side has enough frames.
void record (MurkwellAudioProcessor& processor, std::atomic<bool>& flag, const int& count,
             juce::dsp::IIR::Filter<float>* filter)
{
    auto& engine = processor.spectrumMatcher;
    PinkNoise noise (7);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    engine.restartCapture();
    flag = true;

    for (;;)
    {
        {
            const std::lock_guard<std::mutex> lock (engine.mutex);
            if (count >= framesToRecord)
                break;
        }

        for (int i = 0; i < blockSize; ++i)
        {
            auto sample = noise.next() * noiseGain;
            if (filter != nullptr)
                sample = filter->processSample (sample);
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }

        processor.processBlock (buffer, midi);
        juce::Thread::sleep (1); // lets the worker keep up with every frame
    }

    flag = false;
}

// Waits until the worker has rebuilt the filter from everything recorded.
void waitForRebuild (SpectrumMatcher& engine)
{
    const auto counter = engine.changeCounter.load();
    engine.rebuildNeeded = true;

    while (engine.rebuildNeeded.load() || engine.changeCounter.load() == counter)
        juce::Thread::sleep (5);

    juce::Thread::sleep (50); // the rebuild raises the counter before it hands the filter over
}

std::vector<juce::Image> drawEditor()
{
    // A scratch home: the tool must neither read nor write the user's settings.
    const auto home = juce::File::createTempFile ("varnelle-picture-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    MurkwellAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize); // as a host does before preparing
    processor.prepareToPlay (sampleRate, blockSize);
    processor.getParameterByIndex (ParameterIndex::smooth).setValueNotifyingHost (smoothing);

    auto& engine = processor.spectrumMatcher;
    juce::dsp::IIR::Filter<float> peak (juce::dsp::IIR::Coefficients<float>::makePeakFilter (sampleRate, 2500.0f, 0.8f, 3.0f));
    record (processor, engine.recordTarget, engine.targetBlockCount, nullptr);
    record (processor, engine.recordSource, engine.sourceBlockCount, &peak);
    waitForRebuild (engine);

    pluginSettings.pluginWidth = 1400;
    saveSettings (pluginSettings);

    std::vector<juce::Image> pictures;
    {
        MurkwellAudioProcessorEditor editor (processor);
        editor.refreshLabels();
        pictures.push_back (editor.createComponentSnapshot (editor.getLocalBounds()));

        editor.viewButton.setToggleState (true, juce::dontSendNotification);
        editor.frequencyPlot.showImpulseResponse = true;
        pictures.push_back (editor.createComponentSnapshot (editor.getLocalBounds()));
    }

    home.deleteRecursively();
    return pictures;
}
} // namespace

int main (int argc, char** argv)
{
    return runImageTool (argc, argv, "varnelle-editor-picture", 2, drawEditor);
}
