// What the editor costs. Two paints of the frequency plot (the spectrum view
// with three recorded curves, and the impulse-response view) next to the
// editor's own paint of its stretched background picture at 1400 x 760, all in
// the same run: the ratios are the figures. And the process CPU of an open,
// idle editor in a window, against the same instance with no editor: with
// nothing recorded the worker redesigns every 10 ms and moves the change
// counter, so the open plot repaints at its 30 Hz timer rate. That one needs an
// X display (run it under xvfb-run).
#include "CpuTime.h"
#include "editor/PluginEditor.h"
#include "processor/PluginSettings.h"
#include "support/MessagePump.h"
#include "support/ScopedHome.h"
#include "support/StoppedWorker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr int plotWidth = 954, plotHeight = 598;
constexpr double idleSampleRate = 48000.0;
constexpr int idleBlockSize = 512;
constexpr int idleMilliseconds = 10000;

// A noisy spectrum falling by 3 dB per octave, as recorded pink noise looks.
void fillPinkSpectrum (SpectrumMatcher::Spectrum& spectrum, int seed)
{
    juce::Random random (seed);

    for (size_t i = 0; i < spectrum.size(); ++i)
        spectrum[i] = 0.05f / std::sqrt ((float) std::max<size_t> (i, 1)) * (0.5f + random.nextFloat());
}

struct RecordedPlot
{
    explicit RecordedPlot (bool record)
    {
        plot.setSize (plotWidth, plotHeight);
        plot.matcher = &quiet.engine;
        auto& e = quiet.engine;
        e.targetGain = 1.0f;
        e.sourceGain = 1.0f;

        if (! record)
            return;

        const std::lock_guard<std::mutex> lock (e.mutex);
        fillPinkSpectrum (e.targetSum, 1);
        fillPinkSpectrum (e.sourceSum, 2);
        e.targetBlockCount = 1;
        e.sourceBlockCount = 1;
        e.computeCorrectionCurve();
        e.impulseResponse = e.buildImpulseResponse();
    }

    QuietEngine quiet;
    FrequencyPlot plot;
};

void paintPlot (benchmark::State& state, bool impulseResponse, bool record = true)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RecordedPlot recorded (record);
    recorded.plot.showImpulseResponse = impulseResponse;
    juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        recorded.plot.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}

void BM_SpectrumViewPaint (benchmark::State& state) { paintPlot (state, false); }
void BM_ImpulseResponseViewPaint (benchmark::State& state) { paintPlot (state, true); }

// What the idle editor repaints 30 times a second: nothing recorded.
void BM_EmptySpectrumViewPaint (benchmark::State& state) { paintPlot (state, false, false); }

// The reference: the editor's paint, which stretches the picture over the window.
void BM_BackgroundPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const ScopedHome home;
    MurkwellAudioProcessor processor;
    MurkwellAudioProcessorEditor editor (processor);
    editor.setSize (1400, 760);
    juce::Image image (juce::Image::RGB, 1400, 760, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paint (g);
        benchmark::ClobberMemory();
    }
}

// The message thread's loop as a host runs it: asleep until the next event.
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// The host plays silence in real time on its audio thread while the message
// thread runs its loop; returns the process CPU as a percentage of one core.
double runPlayingHost (MurkwellAudioProcessor& processor)
{
    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, idleBlockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (idleBlockSize / idleSampleRate));
        auto next = std::chrono::steady_clock::now();

        while (running)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            next += period;
            std::this_thread::sleep_until (next);
        }
    });

    const auto cpuAtStart = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    runMessageLoop (idleMilliseconds);
    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const auto cpu = processCpuSeconds() - cpuAtStart;

    running = false;
    audio.join();
    return 100.0 * cpu / wall;
}

void BM_IdleEditorCpu (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("needs an X display: run under xvfb-run");
        return;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const ScopedHome home;
    pluginSettings.pluginWidth = (int) state.range (0);
    saveSettings (pluginSettings);

    for (auto _ : state)
    {
        MurkwellAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (idleSampleRate, idleBlockSize);
        processor.prepareToPlay (idleSampleRate, idleBlockSize);

        const auto withoutEditor = runPlayingHost (processor);

        double withEditor = 0.0;
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            editor->addToDesktop (0);
            editor->setVisible (true);
            pumpMessages (500);
            withEditor = runPlayingHost (processor);
            editor->removeFromDesktop();
        }

        state.counters["without_editor_cpu_percent"] = withoutEditor;
        state.counters["with_editor_cpu_percent"] = withEditor;
        state.counters["editor_cpu_percent"] = withEditor - withoutEditor;
    }
}
} // namespace

BENCHMARK (BM_BackgroundPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SpectrumViewPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ImpulseResponseViewPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EmptySpectrumViewPaint)->Unit (benchmark::kMicrosecond);
// At full size, and at the width a first editor opens at.
BENCHMARK (BM_IdleEditorCpu)->Arg (1400)->Arg (900)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
