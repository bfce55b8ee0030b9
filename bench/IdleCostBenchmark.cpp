// What an idle instance costs: nothing recorded, "Smooth" at 100 %, no editor,
// processing silence in real time (512-sample blocks at 48 kHz) for ten
// seconds. While no target exists the worker redesigns the filter on every
// pass, so this is where a wasteful design shows. Reported as the process's
// CPU time over the wall time, a percentage of one core, next to two references
// measured in the same run: the host loop alone (its pacing costs a little
// too), and the host loop beside a bare thread that only wakes every 10 ms, as
// the worker does. On a virtual machine that wake-up alone can cost about one
// per cent; what the instance costs beyond it is its own work. Process-wide
// figures are noisy on a shared virtual machine, so the worker thread's own CPU
// time is reported too.
//
// A second instance, loaded with a target whose values are all 1e20, shows the
// cost of a curve that is finite but cannot be designed (its transforms
// overflow): after the first failure it should cost no more than the idle one.
#include "CpuTime.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <pthread.h>
#include <time.h>
#include <thread>

namespace
{
constexpr double idleSampleRate = 48000.0;
constexpr int idleBlockSize = 512;
constexpr auto idleDuration = std::chrono::seconds (10);

double threadCpuSeconds (std::thread& thread)
{
    clockid_t clock {};
    timespec now {};
    pthread_getcpuclockid (thread.native_handle(), &clock);
    clock_gettime (clock, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1e-9;
}

// Runs the host's real-time loop for the idle duration, processing silence
// through the processor when there is one; returns the CPU percentage of one core.
double runHostLoop (MurkwellAudioProcessor* processor)
{
    juce::AudioBuffer<float> buffer (2, idleBlockSize);
    juce::MidiBuffer midi;
    const auto blockPeriod = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
        std::chrono::duration<double> (idleBlockSize / idleSampleRate));

    const auto cpuAtStart = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto nextBlock = start;

    while (std::chrono::steady_clock::now() - start < idleDuration)
    {
        buffer.clear();

        if (processor != nullptr)
            processor->processBlock (buffer, midi);

        nextBlock += blockPeriod;
        std::this_thread::sleep_until (nextBlock);
    }

    const auto wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return 100.0 * (processCpuSeconds() - cpuAtStart) / wallSeconds;
}

// Wakes every worker pause and does nothing else.
class BareWakingThread
{
public:
    BareWakingThread() : thread ([this] { while (running) juce::Thread::sleep (engine::workerPauseMs); }) {}
    ~BareWakingThread() { running = false; thread.join(); }

    double cpuSeconds() { return threadCpuSeconds (thread); }

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

struct InstanceCost
{
    double processPercent = 0.0;   // the whole process, host loop included
    double workerPercent = 0.0;    // the engine's worker thread alone
    int rebuilds = 0;              // the worker's rebuilds during the loop, each a whole design
};

// The host loop beside a processor prepared as a host would, with "Smooth" at
// 100 % and whatever `load` gives it.
InstanceCost measureInstance (const std::function<void (MurkwellAudioProcessor&)>& load)
{
    MurkwellAudioProcessor processor;
    processor.getParameterByIndex (ParameterIndex::smooth).setValueNotifyingHost (1.0f);
    processor.prepareToPlay (idleSampleRate, idleBlockSize);
    load (processor);

    // Nothing records and "Live" is off, so only rebuilds raise the change counter.
    auto& engine = processor.spectrumMatcher;
    const auto workerAtStart = threadCpuSeconds (engine.workerThread);
    const auto counterAtStart = engine.changeCounter.load();
    InstanceCost cost;
    cost.processPercent = runHostLoop (&processor);
    cost.rebuilds = engine.changeCounter.load() - counterAtStart;
    const auto workerSeconds = threadCpuSeconds (engine.workerThread) - workerAtStart;
    cost.workerPercent = 100.0 * workerSeconds / std::chrono::duration<double> (idleDuration).count();
    return cost;
}

void BM_IdleInstance (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    for (auto _ : state)
    {
        const auto hostAlone = runHostLoop (nullptr);

        double withBareThread = 0.0, bareThreadSeconds = 0.0;
        {
            BareWakingThread bare;
            const auto bareAtStart = bare.cpuSeconds();
            withBareThread = runHostLoop (nullptr);
            bareThreadSeconds = bare.cpuSeconds() - bareAtStart;
        }

        const auto idle = measureInstance ([] (MurkwellAudioProcessor&) {});
        const auto undesignable = measureInstance ([] (MurkwellAudioProcessor& p)
        {
            p.spectrumMatcher.setTargetSpectrum (std::vector<float> (engine::nyquistBin, 1.0e20f));
        });

        state.counters["host_loop_cpu_percent"] = hostAlone;
        state.counters["bare_10ms_thread_cpu_percent"] = withBareThread - hostAlone;
        state.counters["instance_cpu_percent"] = idle.processPercent - hostAlone;
        state.counters["instance_beyond_wakeups_percent"] = idle.processPercent - withBareThread;
        const auto seconds = std::chrono::duration<double> (idleDuration).count();
        state.counters["worker_thread_cpu_percent"] = idle.workerPercent;
        state.counters["bare_thread_own_cpu_percent"] = 100.0 * bareThreadSeconds / seconds;
        state.counters["undesignable_instance_cpu_percent"] = undesignable.processPercent - hostAlone;
        state.counters["undesignable_worker_thread_cpu_percent"] = undesignable.workerPercent;
        state.counters["instance_rebuilds"] = idle.rebuilds;
        state.counters["undesignable_rebuilds"] = undesignable.rebuilds;
    }
}
} // namespace

BENCHMARK (BM_IdleInstance)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
