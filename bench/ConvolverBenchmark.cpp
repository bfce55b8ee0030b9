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
// A second table follows the host's block size from 32 to 2048: the convolver
// told the host's block (FFTConvolverForBlock) and the convolver as the engine
// used it before, planned for blocks of 64 whatever the host sends
// (FFTConvolver), against UniformReference, the textbook uniformly partitioned
// convolver with its partition equal to the host's block, on our own FFT and
// kernel table (UniformReference) and on JUCE's FFT (UniformReferenceJuceFFT).
// Its last column is the convolver told the host's block, with every block
// cut in two calls (FFTConvolverForBlockCut): the cost of a host that splits
// its blocks, until the worker replans.
//
// ./varnelle_benchmarks --benchmark_repetitions=5
// (with repetitions, the tables take each figure's median.)
#include "engine/fftconvolver/DirectConvolver.h"
#include "engine/fftconvolver/FFTConvolver.h"
#include "UniformReference.h"
#include "support/RandomSignal.h"
#include "support/RunnableKernels.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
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
constexpr size_t plannedLengths[] { 1024, 8192 };
constexpr size_t plannedHostBlockSizes[] { 32, 64, 128, 256, 512, 1024, 2048 };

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

    OurConvolver (const std::vector<float>& h, const Kernels* kernels, size_t)
    {
        convolver.init (engineBlockSize, h.data(), h.size(), *kernels);
    }

    void process (const float* in, float* out, size_t n)  { convolver.process (in, out, n); }
    fftconvolver::FFTConvolver convolver;
};

// Told that the host calls with blocks of the benchmark's size.
struct OurConvolverForBlock
{
    static constexpr const char* name = "FFTConvolverForBlock";

    OurConvolverForBlock (const std::vector<float>& h, const Kernels* kernels, size_t block)
    {
        convolver.setCallSizeHint (block);
        convolver.init (engineBlockSize, h.data(), h.size(), *kernels);
    }

    void process (const float* in, float* out, size_t n)  { convolver.process (in, out, n); }
    fftconvolver::FFTConvolver convolver;
};

// Told the host's block, but every block comes cut in two uneven calls: what
// the convolver costs until the worker replans it for a host that splits blocks.
struct OurConvolverCutBlocks : OurConvolverForBlock
{
    static constexpr const char* name = "FFTConvolverForBlockCut";

    using OurConvolverForBlock::OurConvolverForBlock;

    void process (const float* in, float* out, size_t n)
    {
        const auto first = n / 2 - 3;
        convolver.process (in, out, first);
        convolver.process (in + first, out + first, n - first);
    }
};

// The textbook convolver at the host's block, on our FFT and the same kernel
// table as the convolver it is set against: the two differ only in the algorithm.
template <typename Transform>
struct Reference
{
    template <typename... TransformArgs>
    Reference (const std::vector<float>& h, size_t block, TransformArgs&&... transformArgs)
        : convolver (h, block, transformArgs...)
    {
        // An impulse must come back as the response.
        std::vector<float> in (block, 0.0f), out (block);
        in[0] = 1.0f;
        convolver.process (in.data(), out.data(), block);
        active = true;

        for (size_t i = 0; i < std::min (block, h.size()); ++i)
            active = active && std::abs (out[i] - h[i]) < 1e-4f;
    }

    void process (const float* in, float* out, size_t n)  { convolver.process (in, out, n); }
    UniformReference<Transform> convolver;
    bool active = false;
};

struct OwnFFTReference : Reference<OwnTransform>
{
    static constexpr const char* name = "UniformReference";

    OwnFFTReference (const std::vector<float>& h, const Kernels* kernels, size_t block)
        : Reference (h, block, *kernels) {}
};

// The same on JUCE's FFT; runs once, for all kernel tables.
struct JuceFFTReference : Reference<JuceTransform>
{
    static constexpr const char* name = "UniformReferenceJuceFFT";

    JuceFFTReference (const std::vector<float>& h, const Kernels*, size_t block)
        : Reference (h, block) {}
};

struct DirectForm
{
    static constexpr const char* name = "DirectForm";
    DirectForm (const std::vector<float>& h, const Kernels* kernels, size_t)  { convolver.init (h.data(), h.size(), *kernels); }
    void process (const float* in, float* out, size_t n)  { convolver.process (in, out, n); }
    fftconvolver::DirectConvolver convolver;
};

// Prepared for blocks of 64 and fed the host block 64 samples at a time. It has
// no kernel table of ours: it runs once, as a reference for all of them.
struct JuceConvolution
{
    static constexpr const char* name = "JuceConvolution";

    JuceConvolution (const std::vector<float>& h, const Kernels*, size_t)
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
template <typename Transform>
bool isReady (const Reference<Transform>& engine) { return engine.active; }

template <typename Engine>
void convolverBenchmark (benchmark::State& state, const Kernels* kernels, size_t taps, size_t block)
{
    Engine engine (impulseResponse (taps), kernels, block);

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

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The console report, then the tables of ratios from the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.counters.count ("ns_per_sample") == 0)
                continue;

            auto& [means, worsts] = repetitions[run.benchmark_name()];
            means.push_back (run.counters.at ("ns_per_sample").value);
            worsts.push_back (run.counters.at ("worst_ns_per_sample").value);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%6s %6s %5s | %-21s | %-21s | %-21s | %8s %8s %8s\n", "taps", "block", "path",
                     "FFTConvolver mean/worst", "JUCE mean/worst", "direct mean/worst",
                     "xJUCE", "xdirect", "worst/mean");

        forEachRow (impulseResponseLengths, hostBlockSizes, [this] (size_t taps, size_t block, const Kernels* kernels)
        {
            const auto ours = find (engineLabel (OurConvolver::name, kernels), taps, block);
            const auto juce = find (JuceConvolution::name, taps, block);
            const auto direct = find (engineLabel (DirectForm::name, kernels), taps, block);

            if (ours.mean > 0.0)
                std::printf ("%6zu %6zu %5s | %9.2f %9.2f   | %9.2f %9.2f   | %9.2f %9.2f   | %8.2f %8.2f %8.2f\n",
                             taps, block, kernels->name, ours.mean, ours.worst, juce.mean, juce.worst,
                             direct.mean, direct.worst, juce.mean / ours.mean, direct.mean / ours.mean,
                             ours.worst / ours.mean);
        });

        std::printf ("\nns per sample; ratios to the uniform reference with partition = host block,\n"
                     "on our FFT (same path) and on JUCE's FFT\n");
        std::printf ("%6s %6s %5s | %-21s | %-21s | %9s | %8s %8s %8s | %9s %8s | %9s\n", "taps", "block", "path",
                     "for block mean/worst", "blocks of 64 mean/worst", "reference",
                     "xref", "64/xref", "worst/mean", "JUCE ref", "xJUCEref", "cut mean");

        forEachRow (plannedLengths, plannedHostBlockSizes, [this] (size_t taps, size_t block, const Kernels* kernels)
        {
            const auto ours = find (engineLabel (OurConvolverForBlock::name, kernels), taps, block);
            const auto today = find (engineLabel (OurConvolver::name, kernels), taps, block);
            const auto cut = find (engineLabel (OurConvolverCutBlocks::name, kernels), taps, block);
            const auto reference = find (engineLabel (OwnFFTReference::name, kernels), taps, block);
            const auto juceReference = find (JuceFFTReference::name, taps, block);

            if (ours.mean > 0.0)
                std::printf ("%6zu %6zu %5s | %9.2f %9.2f   | %9.2f %9.2f   | %9.2f | %8.2f %8.2f %8.2f | %9.2f %8.2f | %9.2f\n",
                             taps, block, kernels->name, ours.mean, ours.worst, today.mean, today.worst,
                             reference.mean, ours.mean / reference.mean, today.mean / reference.mean,
                             ours.worst / ours.mean, juceReference.mean, ours.mean / juceReference.mean, cut.mean);
        });
    }

    static std::string benchmarkName (const std::string& engine, size_t taps, size_t block)
    {
        return engine + "/taps:" + std::to_string (taps) + "/block:" + std::to_string (block) + "/manual_time";
    }

private:
    template <typename Lengths, typename Blocks, typename Fn>
    static void forEachRow (const Lengths& lengths, const Blocks& blocks, Fn&& fn)
    {
        for (auto taps : lengths)
            for (auto block : blocks)
                for (const auto* kernels : testsupport::runnableKernels())
                    fn (taps, block, kernels);
    }

    // With repetitions, each figure's median.
    Result find (const std::string& engine, size_t taps, size_t block) const
    {
        const auto it = repetitions.find (benchmarkName (engine, taps, block));
        return it != repetitions.end() ? Result { median (it->second.first), median (it->second.second) } : Result {};
    }

    std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> repetitions;
};

using Grid = std::set<std::pair<size_t, size_t>>;   // (taps, host block)

template <typename Lengths, typename Blocks>
Grid grid (const Lengths& lengths, const Blocks& blocks)
{
    Grid cases;

    for (auto taps : lengths)
        for (auto block : blocks)
            cases.insert ({ taps, block });

    return cases;
}

// kernels: the table the engine runs on, or null for the references.
template <typename Engine>
void registerEngine (const Kernels* kernels, const Grid& cases)
{
    for (const auto& [taps, block] : cases)
    {
        auto name = RatioReporter::benchmarkName (engineLabel (Engine::name, kernels), taps, block);
        name.resize (name.size() - std::string ("/manual_time").size());
        benchmark::RegisterBenchmark (name.c_str(), convolverBenchmark<Engine>, kernels, taps, block)->UseManualTime();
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

    const auto engineTable = grid (impulseResponseLengths, hostBlockSizes);
    const auto hostBlockTable = grid (plannedLengths, plannedHostBlockSizes);
    auto both = engineTable;
    both.insert (hostBlockTable.begin(), hostBlockTable.end());

    for (const auto* kernels : testsupport::runnableKernels())
    {
        registerEngine<OurConvolver> (kernels, both);
        registerEngine<OurConvolverForBlock> (kernels, hostBlockTable);
        registerEngine<OurConvolverCutBlocks> (kernels, hostBlockTable);
        registerEngine<OwnFFTReference> (kernels, hostBlockTable);
    }

    registerEngine<JuceConvolution> (nullptr, engineTable);
    registerEngine<JuceFFTReference> (nullptr, hostBlockTable);

    for (const auto* kernels : testsupport::runnableKernels())
        registerEngine<DirectForm> (kernels, engineTable);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
