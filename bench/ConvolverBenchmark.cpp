// Our convolver against JUCE's zero-latency uniformly partitioned convolution
// and against a direct-form convolution, per host block, in one run, on each of
// the kernel tables the processor runs (SSE2, and AVX2 where it has it; the
// direct form runs on the same table as the convolver it is set against). Blocks are
// timed one by one and grouped by their position within the schedule's period.
// Each row reports, in ns per sample, the mean over the period of each
// position's median time (ns_per_sample), the highest of those medians
// (worst_ns_per_sample: the schedule's own peak), and the plain mean and the
// slowest of all blocks (raw_ns_per_sample, raw_worst_ns_per_sample). The
// medians keep out the machine's interruptions, which on a shared machine can
// dwarf the work itself. A table of ratios against both references follows.
//
// ./varnelle_benchmarks --benchmark_repetitions=3
// (with repetitions, the table takes each figure's lowest.)
#include "engine/fftconvolver/DirectConvolver.h"
#include "engine/fftconvolver/FFTConvolver.h"
#include "support/RandomSignal.h"
#include "support/RunnableKernels.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr size_t engineBlockSize = 64;             // what the engine passes to init, and JUCE's partition
constexpr size_t schedulePeriod = 16384;           // samples; a multiple of every level's period
constexpr size_t impulseResponseLengths[] { 1024, 2048, 4096, 8192 };
constexpr size_t hostBlockSizes[] { 64, 256, 512 };

using testsupport::randomSignal;

// A decaying response, like the minimum-phase ones the engine designs.
std::vector<float> impulseResponse (size_t length)
{
    auto h = randomSignal (length, 1);

    for (size_t i = 0; i < length; ++i)
        h[i] *= std::exp (-4.0f * (float) i / (float) length);

    return h;
}

using fftconvolver::Kernels;

struct OurConvolver
{
    static constexpr const char* name = "FFTConvolver";

    OurConvolver (const std::vector<float>& h, const Kernels* kernels)
    {
        convolver.init (engineBlockSize, h.data(), h.size(), *kernels);
    }

    void process (const float* in, float* out, size_t n)  { convolver.process (in, out, n); }
    fftconvolver::FFTConvolver convolver;
};

struct DirectForm
{
    static constexpr const char* name = "DirectForm";
    DirectForm (const std::vector<float>& h, const Kernels* kernels)  { convolver.init (h.data(), h.size(), *kernels); }
    void process (const float* in, float* out, size_t n)  { convolver.process (in, out, n); }
    fftconvolver::DirectConvolver convolver;
};

// Prepared for blocks of 64 and fed the host block 64 samples at a time. It has
// no kernel table of ours: it runs once, as a reference for all of them.
struct JuceConvolution
{
    static constexpr const char* name = "JuceConvolution";

    JuceConvolution (const std::vector<float>& h, const Kernels*)
    {
        convolution.prepare ({ sampleRate, (juce::uint32) engineBlockSize, 1 });
        juce::AudioBuffer<float> buffer (1, (int) h.size());
        std::copy (h.begin(), h.end(), buffer.getWritePointer (0));
        convolution.loadImpulseResponse (std::move (buffer), sampleRate, juce::dsp::Convolution::Stereo::no,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        active = becomesActive (h);
    }

    void process (const float* in, float* out, size_t n)
    {
        for (size_t done = 0; done < n; done += engineBlockSize)
        {
            const auto count = std::min (engineBlockSize, n - done);
            const float* inChannel = in + done;
            float* outChannel = out + done;
            juce::dsp::AudioBlock<const float> inBlock (&inChannel, 1, count);
            juce::dsp::AudioBlock<float> outBlock (&outChannel, 1, count);
            convolution.process (juce::dsp::ProcessContextNonReplacing<float> (inBlock, outBlock));
        }
    }

    // The response loads on JUCE's background thread and is installed by a later
    // process call, then cross-faded in: wait for it, end the fade, and check
    // that an impulse really comes back as the response.
    bool becomesActive (const std::vector<float>& h)
    {
        std::vector<float> in (engineBlockSize, 0.0f), out (engineBlockSize);

        for (int attempt = 0; attempt < 1000 && convolution.getCurrentIRSize() != (int) h.size(); ++attempt)
        {
            process (in.data(), out.data(), in.size());
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        convolution.reset();
        in[0] = 1.0f;
        process (in.data(), out.data(), in.size());
        convolution.reset();

        for (size_t i = 0; i < engineBlockSize; ++i)
            if (std::abs (out[i] - h[i]) > 1e-4f)
                return false;

        return true;
    }

    juce::dsp::Convolution convolution;
    bool active = false;
};

template <typename Engine>
bool isReady (const Engine&) { return true; }

bool isReady (const JuceConvolution& engine) { return engine.active; }

template <typename Engine>
void convolverBenchmark (benchmark::State& state, const Kernels* kernels, size_t taps, size_t block)
{
    Engine engine (impulseResponse (taps), kernels);

    if (! isReady (engine))
    {
        state.SkipWithError ("the impulse response did not become active");
        return;
    }

    const auto input = randomSignal (2 * schedulePeriod, 2);
    std::vector<float> output (block);
    const auto phases = schedulePeriod / block;
    std::vector<std::vector<double>> blockTimes (phases);
    size_t blockIndex = 0;

    // One period first, so that every level is at work.
    for (size_t i = 0; i < phases; ++i)
        engine.process (input.data() + i * block, output.data(), block);

    double totalSeconds = 0.0;

    for (auto _ : state)
    {
        const auto phase = blockIndex++ % phases;
        const auto* in = input.data() + phase * block;
        const auto start = std::chrono::steady_clock::now();
        engine.process (in, output.data(), block);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
        state.SetIterationTime (seconds);
        blockTimes[phase].push_back (seconds);
        totalSeconds += seconds;
    }

    double worstMedian = 0.0, sumOfMedians = 0.0, slowest = 0.0;
    size_t timedPhases = 0;

    for (auto& times : blockTimes)
    {
        if (times.empty())
            continue;

        slowest = std::max (slowest, *std::max_element (times.begin(), times.end()));
        std::nth_element (times.begin(), times.begin() + (std::ptrdiff_t) (times.size() / 2), times.end());
        const auto median = times[times.size() / 2];
        worstMedian = std::max (worstMedian, median);
        sumOfMedians += median;
        ++timedPhases;
    }

    const auto nsPerSample = 1e9 / (double) block;
    state.counters["ns_per_sample"] = nsPerSample * sumOfMedians / (double) timedPhases;
    state.counters["worst_ns_per_sample"] = nsPerSample * worstMedian;
    state.counters["raw_ns_per_sample"] = nsPerSample * totalSeconds / (double) blockIndex;
    state.counters["raw_worst_ns_per_sample"] = nsPerSample * slowest;
}

struct Result
{
    double mean = 0.0, worst = 0.0;
};

// "FFTConvolver.AVX2" for an engine on a kernel table; JUCE's runs on none.
std::string engineLabel (const char* engine, const Kernels* kernels)
{
    return kernels != nullptr ? std::string (engine) + "." + kernels->name : std::string (engine);
}

// The console report, then a table of ratios from the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        // With repetitions, the lowest of each figure: the run the machine disturbed least.
        for (const auto& run : runs)
        {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.counters.count ("ns_per_sample") == 0)
                continue;

            const auto mean = run.counters.at ("ns_per_sample").value;
            const auto worst = run.counters.at ("worst_ns_per_sample").value;
            const auto [it, isNew] = results.try_emplace (run.benchmark_name(), Result { mean, worst });

            if (! isNew)
                it->second = { std::min (it->second.mean, mean), std::min (it->second.worst, worst) };
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%6s %6s %5s | %-21s | %-21s | %-21s | %8s %8s %8s\n", "taps", "block", "path",
                     "FFTConvolver mean/worst", "JUCE mean/worst", "direct mean/worst",
                     "xJUCE", "xdirect", "worst/mean");

        for (auto taps : impulseResponseLengths)
        {
            for (auto block : hostBlockSizes)
            {
                for (const auto* kernels : testsupport::runnableKernels())
                {
                    const auto ours = find (engineLabel (OurConvolver::name, kernels), taps, block);
                    const auto juce = find (JuceConvolution::name, taps, block);
                    const auto direct = find (engineLabel (DirectForm::name, kernels), taps, block);

                    if (ours.mean <= 0.0)
                        continue;

                    std::printf ("%6zu %6zu %5s | %9.2f %9.2f   | %9.2f %9.2f   | %9.2f %9.2f   | %8.2f %8.2f %8.2f\n",
                                 taps, block, kernels->name, ours.mean, ours.worst, juce.mean, juce.worst,
                                 direct.mean, direct.worst, juce.mean / ours.mean, direct.mean / ours.mean,
                                 ours.worst / ours.mean);
                }
            }
        }
    }

private:
    Result find (const std::string& engine, size_t taps, size_t block) const
    {
        const auto it = results.find (benchmarkName (engine, taps, block));
        return it != results.end() ? it->second : Result {};
    }

    std::map<std::string, Result> results;

public:
    static std::string benchmarkName (const std::string& engine, size_t taps, size_t block)
    {
        return engine + "/taps:" + std::to_string (taps) + "/block:" + std::to_string (block) + "/manual_time";
    }
};

// kernels: the table the engine runs on, or null for JUCE's.
template <typename Engine>
void registerEngine (const Kernels* kernels)
{
    for (auto taps : impulseResponseLengths)
    {
        for (auto block : hostBlockSizes)
        {
            auto name = RatioReporter::benchmarkName (engineLabel (Engine::name, kernels), taps, block);
            name.resize (name.size() - std::string ("/manual_time").size());
            benchmark::RegisterBenchmark (name.c_str(), convolverBenchmark<Engine>, kernels, taps, block)->UseManualTime();
        }
    }
}
} // namespace

// The benchmark executable's main, for every benchmark file: the convolver rows
// get their ratio table at the end, the others print as usual.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    for (const auto* kernels : testsupport::runnableKernels())
        registerEngine<OurConvolver> (kernels);

    registerEngine<JuceConvolution> (nullptr);

    for (const auto* kernels : testsupport::runnableKernels())
        registerEngine<DirectForm> (kernels);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
