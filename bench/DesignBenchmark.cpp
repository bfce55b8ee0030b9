#include "engine/CorrectionCurve.h"
#include "engine/EngineConstants.h"
#include "engine/ImpulseResponseDesign.h"
#include "engine/SpectralOps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

// The cost of the filter design, as shares of the time it must fit into:
//   pct_of_hop      one rebuild, in percent of the 2048-sample hop at 48 kHz
//                   (42.7 ms), the time between two recorded frames;
//   pct_of_period   one idle pass (nothing recorded: curve and rejected design),
//                   in percent of the worker's 10 ms period, i.e. the share of
//                   a core an idle instance keeps busy;
//   fft_units       either, in units of one 8192-point forward transform of
//                   JUCE's measured in the same run: a scale that does not
//                   depend on the machine's speed.
// Run: build/bench/varnelle_benchmarks --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

namespace
{
constexpr double hopSeconds = engine::hopSize / 48000.0;
constexpr double workerPeriodSeconds = engine::workerPauseMs / 1000.0;

// Seconds per 8192-point forward transform on this machine, measured once per run.
double referenceFftSeconds()
{
    static const double seconds = []
    {
        const auto input = toComplexVector (std::vector<float> ((size_t) engine::frameSize, 0.5f));
        std::vector<double> runs;

        for (int run = 0; run < 31; ++run)
        {
            constexpr int repeats = 50;
            const auto start = std::chrono::steady_clock::now();

            for (int i = 0; i < repeats; ++i)
                benchmark::DoNotOptimize (forwardFft (input));

            runs.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / repeats);
        }

        std::nth_element (runs.begin(), runs.begin() + 15, runs.end());
        return runs[15];
    }();

    return seconds;
}

// Times the body alone (not `prepare`, which runs before each body) and reports
// its time per iteration against the period it must fit into and against the
// reference transform.
template <typename Body, typename Prepare>
void runAndReport (benchmark::State& state, const char* shareName, double periodSeconds, Body&& body, Prepare&& prepare)
{
    std::chrono::steady_clock::duration timed {};

    for (auto _ : state)
    {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        body();
        timed += std::chrono::steady_clock::now() - start;
    }

    const auto seconds = std::chrono::duration<double> (timed).count() / (double) state.iterations();
    state.counters[shareName] = 100.0 * seconds / periodSeconds;
    state.counters["fft_units"] = seconds / referenceFftSeconds();
}

template <typename Body>
void runAndReport (benchmark::State& state, const char* shareName, double periodSeconds, Body&& body)
{
    runAndReport (state, shareName, periodSeconds, std::forward<Body> (body), [] {});
}

// Evicts this core's caches (L1 and L2), as the 10 ms between two worker passes
// in a busy host would.
void evictCoreCaches()
{
    static std::vector<char> elsewhere ((size_t) 16 << 20);

    for (size_t i = 0; i < elsewhere.size(); i += 64)
        elsewhere[i] = (char) (elsewhere[i] + 1);

    benchmark::ClobberMemory();
}

// An instance after a few seconds of recording: noisy, sloping target and source averages.
struct RecordedInstance
{
    std::vector<float> target = spectrum (1, -3.0);
    std::vector<float> source = spectrum (2, -4.5);
    CorrectionCurveInputs inputs;
    ImpulseResponseSettings settings;
    std::vector<float> curve = std::vector<float> ((size_t) engine::frameSize);
    juce::dsp::FFT irFft { engine::fftOrder };

    explicit RecordedInstance (int frames)
    {
        for (auto* sum : { &target, &source })
            for (auto& bin : *sum)
                bin *= (float) frames;

        inputs.targetSum = target.data();
        inputs.sourceSum = source.data();
        inputs.targetBlockCount = frames;
        inputs.sourceBlockCount = frames;
        inputs.smoothAmount = 0.5f;
    }

    static std::vector<float> spectrum (unsigned seed, double decibelsPerOctave)
    {
        std::mt19937 generator (seed);
        std::uniform_real_distribution<double> ripple (-3.0, 3.0);
        std::vector<float> sum ((size_t) engine::frameSize, 0.0f);

        for (int k = 0; k <= engine::nyquistBin; ++k)
            sum[(size_t) k] = (float) std::pow (10.0, (decibelsPerOctave * std::log2 (k + 1.0) + ripple (generator)) / 20.0);

        for (int k = 1; k < engine::nyquistBin; ++k)
            sum[(size_t) (engine::frameSize - k)] = sum[(size_t) k];

        return sum;
    }
};

void fullDesign (benchmark::State& state)
{
    RecordedInstance instance (100);
    instance.settings.irLength = (int) state.range (0);

    runAndReport (state, "pct_of_hop", hopSeconds, [&]
    {
        computeCorrectionCurve (instance.inputs, instance.curve.data());
        auto design = designImpulseResponse (instance.curve.data(), instance.settings, instance.irFft);
        benchmark::DoNotOptimize (design.samples.data());
    });
}

// Nothing recorded: the curve is computed (it is drawn) and the design turned
// away, every 10 ms. Arguments: "Smooth" in percent, host rate, caches evicted
// before each pass (1) or kept warm (0).
void idlePass (benchmark::State& state)
{
    RecordedInstance instance (0);
    std::fill (instance.target.begin(), instance.target.end(), 0.0f);
    std::fill (instance.source.begin(), instance.source.end(), 0.0f);
    instance.inputs.smoothAmount = (float) state.range (0) / 100.0f;
    instance.inputs.sampleRate = (int) state.range (1);
    instance.settings.sampleRate = (int) state.range (1);
    const bool cold = state.range (2) != 0;

    auto pass = [&]
    {
        computeCorrectionCurve (instance.inputs, instance.curve.data());
        auto design = designImpulseResponse (instance.curve.data(), instance.settings, instance.irFft);
        benchmark::DoNotOptimize (design.samples.data());
    };

    runAndReport (state, "pct_of_period", workerPeriodSeconds, pass, [cold] { if (cold) evictCoreCaches(); });

    if (! designImpulseResponse (instance.curve.data(), instance.settings, instance.irFft).samples.empty())
        state.SkipWithError ("the idle design did not fail");
}

// A "Smooth" value never seen before (the knob moving): the kernel is built first.
void curveWithNewSmoothAmount (benchmark::State& state)
{
    RecordedInstance instance (100);
    auto amount = 0.5f;

    runAndReport (state, "pct_of_hop", hopSeconds, [&]
    {
        amount = std::nextafter (amount, 1.0f);
        instance.inputs.smoothAmount = amount;
        computeCorrectionCurve (instance.inputs, instance.curve.data());
        benchmark::DoNotOptimize (instance.curve.data());
    });
}
} // namespace

BENCHMARK (fullDesign)->ArgName ("irLength")->Arg (1024)->Arg (2048)->Arg (4096)->Arg (8192)
    ->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (idlePass)->ArgNames ({ "smoothPercent", "rate", "cold" })
    ->ArgsProduct ({ { 0, 50, 100 }, { 48000, 96000 }, { 0 } })
    ->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (idlePass)->ArgNames ({ "smoothPercent", "rate", "cold" })
    ->ArgsProduct ({ { 0, 50, 100 }, { 48000, 96000 }, { 1 } })
    ->Iterations (2000)->Unit (benchmark::kMicrosecond)->UseRealTime();
BENCHMARK (curveWithNewSmoothAmount)->Unit (benchmark::kMicrosecond)->UseRealTime();
