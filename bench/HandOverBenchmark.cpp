// The cost of an audio block while a new filter takes over, against a steady
// block, in the same run. The engine auditions stereo noise; after every
// completed hand-over and a quarter second of steady blocks a new pair of convolvers is
// installed. Each block is timed alone and counted as steady, warm-up (both
// pairs run, the old one is heard) or crossfade (the block holds fade samples).
// Counters, in ns per block, and ratios to the mean steady block:
//   steady_mean, warm_up_mean, crossfade_mean
//   crossfade_vs_steady, hand_over_vs_steady (all hand-over blocks)
//   worst_vs_steady: the hand-over's costliest block, taken as the highest of
//     the medians of each block position within a hand-over (the first block,
//     the second, ...), since the machine's interruptions can dwarf a single
//     block on a shared machine; raw_worst_vs_steady is the slowest block of all.
//
// build/release/bench/varnelle_benchmarks --benchmark_filter=HandOver
#include "engine/SpectrumMatcher.h"
#include "support/RandomSignal.h"
#include "support/StoppedWorker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int sampleRate = 48000;

std::unique_ptr<ConvolverPair> decayingPair (int taps, unsigned seed)
{
    auto h = testsupport::randomSignal ((size_t) taps, seed);
    for (int i = 0; i < taps; ++i)
        h[(size_t) i] *= std::exp (-4.0f * (float) i / (float) taps);

    auto pair = std::make_unique<ConvolverPair>();
    pair->left.init ((size_t) engine::convolverBlockSize, h.data(), h.size());
    pair->right.init ((size_t) engine::convolverBlockSize, h.data(), h.size());
    pair->warmUpSamples = taps;
    pair->fadeSamples = sampleRate * engine::handOverFadeMs / 1000;
    return pair;
}

double mean (const std::vector<double>& x)
{
    double sum = 0.0;
    for (auto v : x)
        sum += v;
    return x.empty() ? 0.0 : sum / (double) x.size();
}

double median (std::vector<double> x)
{
    if (x.empty())
        return 0.0;
    std::nth_element (x.begin(), x.begin() + (std::ptrdiff_t) (x.size() / 2), x.end());
    return x[x.size() / 2];
}

void handOverBenchmark (benchmark::State& state)
{
    const auto taps = (int) state.range (0);
    const auto block = (int) state.range (1);

    auto quiet = std::make_unique<QuietEngine>();
    auto& e = quiet->engine;
    e.auditionEnabled = true;
    unsigned seed = 1;
    e.convolvers.install (decayingPair (taps, seed++));

    const auto input = testsupport::randomSignal (1 << 16, 99);
    juce::AudioBuffer<float> buffer (2, block);
    size_t position = 0;
    const int steadyBlocksBetween = std::max (16, sampleRate / 4 / block); // a quarter second
    int steadyLeft = steadyBlocksBetween;
    std::vector<double> steady, warmUp, fade;
    std::vector<std::vector<double>> byPosition; // hand-over blocks by their place in the hand-over
    size_t handOverBlock = 0;

    for (auto _ : state)
    {
        if (e.convolvers.incoming() == nullptr && --steadyLeft <= 0)
        {
            e.convolvers.install (decayingPair (taps, seed++));
            e.convolvers.releaseUnused();
            steadyLeft = steadyBlocksBetween;
            handOverBlock = 0;
        }

        for (int ch = 0; ch < 2; ++ch)
            std::copy_n (input.data() + (position + (size_t) ch * 7) % (input.size() - (size_t) block), block, buffer.getWritePointer (ch));
        position = (position + (size_t) block) % (input.size() - (size_t) block);

        // What the block will do, judged before it runs (a hand-over starts within it).
        const bool handingOver = e.convolvers.incoming() != nullptr || e.convolvers.newest() != e.convolvers.playing();
        bool fading = false;
        if (e.convolvers.incoming() != nullptr)
        {
            const auto stretch = e.convolvers.planStretch (block);
            fading = stretch.fadeEnd > stretch.fadeStart;
        }

        const auto start = std::chrono::steady_clock::now();
        e.process (buffer);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        state.SetIterationTime (seconds);

        (fading ? fade : handingOver ? warmUp : steady).push_back (seconds * 1e9);

        if (handingOver)
        {
            byPosition.resize (std::max (byPosition.size(), handOverBlock + 1));
            byPosition[handOverBlock++].push_back (seconds * 1e9);
        }
    }

    std::vector<double> handOver (warmUp);
    handOver.insert (handOver.end(), fade.begin(), fade.end());
    const auto steadyMean = mean (steady);
    const auto rawWorst = handOver.empty() ? 0.0 : *std::max_element (handOver.begin(), handOver.end());
    double worst = 0.0;
    for (const auto& times : byPosition)
        worst = std::max (worst, median (times));

    state.counters["steady_mean"] = steadyMean;
    state.counters["steady_median"] = median (steady);
    state.counters["warm_up_mean"] = mean (warmUp);
    state.counters["warm_up_median"] = median (warmUp);
    state.counters["crossfade_mean"] = mean (fade);
    state.counters["crossfade_median"] = median (fade);
    state.counters["crossfade_vs_steady"] = steadyMean > 0.0 ? mean (fade) / steadyMean : 0.0;
    state.counters["hand_over_vs_steady"] = steadyMean > 0.0 ? mean (handOver) / steadyMean : 0.0;
    state.counters["worst_vs_steady"] = steadyMean > 0.0 ? worst / steadyMean : 0.0;
    state.counters["raw_worst_vs_steady"] = steadyMean > 0.0 ? rawWorst / steadyMean : 0.0;
}
} // namespace

BENCHMARK (handOverBenchmark)
    ->Name ("HandOver")
    ->ArgNames ({ "taps", "block" })
    ->ArgsProduct ({ { 1024, 4096, 8192 }, { 64, 512 } })
    ->UseManualTime()
    ->Iterations (200000);
