#include "engine/SpectrumSmoothing.h"

#include "engine/EngineConstants.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
constexpr int numBins = engine::nyquistBin;   // bins 0 to 4095 are smoothed
constexpr int maximumSideTaps = 99;
constexpr double pi = juce::MathConstants<double>::pi;

// Bins are smoothed in blocks of neighbours, one bin per lane, so that the
// compiler can run the lanes side by side in vector registers. Each lane does
// exactly the arithmetic of the scalar loop, in the same order.
constexpr int lanes = 16;
constexpr int numBlocks = numBins / lanes;

// The raised-cosine kernels of all bins for one amount. A kernel depends on the
// amount alone, never on the spectrum.
struct SmoothingKernel
{
    explicit SmoothingKernel (float amountToUse) : amount (amountToUse)
    {
        const auto scaledAmount = amount * 4.0f;
        std::array<std::array<float, maximumSideTaps>, lanes> laneWeights {};

        for (int block = 0; block < numBlocks; ++block)
        {
            auto& info = blocks[(size_t) block];
            info.firstWeight = weights.size();
            bool sameTapsInEveryLane = true;

            for (int lane = 0; lane < lanes; ++lane)
            {
                const auto bin = block * lanes + lane;
                const auto width = scaledAmount * log2f ((float) (bin + 1));
                smoothed[(size_t) bin] = width > 1.0f;   // false for a NaN width too: the bin is copied
                int count = 0;

                if (smoothed[(size_t) bin])
                {
                    for (int j = 1; j <= maximumSideTaps; ++j)
                    {
                        // The angle is formed in double and rounded to float; a tap whose
                        // float angle lies above pi (3.1415927 does) is left out.
                        const auto angle = (float) (((double) j * pi) / (double) width);

                        if ((double) angle > pi)
                            break;

                        laneWeights[(size_t) lane][(size_t) count++] = (cosf (angle) + 1.0f) * 0.5f;
                    }
                }

                auto norm = 1.0f;

                for (int j = 0; j < count; ++j)
                    norm += laneWeights[(size_t) lane][(size_t) j] + laneWeights[(size_t) lane][(size_t) j];

                norms[(size_t) bin] = norm;
                taps[(size_t) bin] = count;
                info.maximumTaps = std::max (info.maximumTaps, count);
                sameTapsInEveryLane = sameTapsInEveryLane && count == taps[(size_t) (block * lanes)]
                                      && smoothed[(size_t) bin];
            }

            // Tap-major layout, zero where a lane has fewer taps than the block.
            for (int j = 0; j < info.maximumTaps; ++j)
                for (int lane = 0; lane < lanes; ++lane)
                    weights.push_back (j < taps[(size_t) (block * lanes + lane)] ? laneWeights[(size_t) lane][(size_t) j]
                                                                                   : 0.0f);

            // The lanes run side by side only where none of them reaches below bin 0.
            info.lanesAlike = sameTapsInEveryLane && block * lanes - info.maximumTaps >= 0;
        }
    }

    struct Block
    {
        size_t firstWeight = 0;
        int maximumTaps = 0;
        bool lanesAlike = false;   // every lane smoothed with the same tap count, no clamping
    };

    const float amount;
    std::array<bool, numBins> smoothed {};   // W > 1: averaged; otherwise copied
    std::array<int, numBins> taps {};        // side taps on each side
    std::array<float, numBins> norms {};     // 1 + the sum of both sides' weights, summed in tap order
    std::array<Block, numBlocks> blocks {};
    std::vector<float> weights;              // per block: maximumTaps rows of `lanes` weights
};

bool sameBits (float a, float b)
{
    uint32_t bitsA, bitsB;
    std::memcpy (&bitsA, &a, sizeof (float));
    std::memcpy (&bitsB, &b, sizeof (float));
    return bitsA == bitsB;
}

// The worker and the message thread usually ask for the same amount; a few slots
// let a moving "Smooth" knob build each kernel once.
std::shared_ptr<const SmoothingKernel> kernelFor (float amount)
{
    constexpr size_t keptKernels = 4;
    static std::mutex mutex;                                                       // guards both below
    static std::array<std::shared_ptr<const SmoothingKernel>, keptKernels> recent; // kernels are immutable once built
    static size_t nextSlot = 0;

    {
        const std::lock_guard<std::mutex> lock (mutex);

        for (const auto& kernel : recent)
            if (kernel != nullptr && sameBits (kernel->amount, amount))
                return kernel;
    }

    // Built outside the lock: a few milliseconds of cosines must not hold up the other thread.
    auto kernel = std::make_shared<const SmoothingKernel> (amount);

    const std::lock_guard<std::mutex> lock (mutex);
    recent[nextSlot] = kernel;
    nextSlot = (nextSlot + 1) % recent.size();
    return kernel;
}

float smoothOneBin (const SmoothingKernel& kernel, const float* in, int bin)
{
    if (! kernel.smoothed[(size_t) bin])
        return in[bin];

    const auto lane = bin % lanes;
    const auto* weight = kernel.weights.data() + kernel.blocks[(size_t) (bin / lanes)].firstWeight + lane;
    auto sum = in[bin];

    for (int j = 1; j <= kernel.taps[(size_t) bin]; ++j, weight += lanes)
        sum += (in[std::max (bin - j, 0)] + in[bin + j]) * *weight;

    return sum / kernel.norms[(size_t) bin];
}

void smoothBlockOfAlikeLanes (const SmoothingKernel& kernel, const SmoothingKernel::Block& block,
                              const float* in, float* out, int firstBin)
{
    std::array<float, lanes> sums;
    std::copy_n (in + firstBin, lanes, sums.begin());
    const auto* weight = kernel.weights.data() + block.firstWeight;

    for (int j = 1; j <= block.maximumTaps; ++j, weight += lanes)
    {
        const auto* left = in + firstBin - j;
        const auto* right = in + firstBin + j;

        for (int lane = 0; lane < lanes; ++lane)
            sums[(size_t) lane] += (left[lane] + right[lane]) * weight[lane];
    }

    for (int lane = 0; lane < lanes; ++lane)
        out[firstBin + lane] = sums[(size_t) lane] / kernel.norms[(size_t) (firstBin + lane)];
}
} // namespace

void smoothSpectrum (float amount, const float* in, float* out)
{
    const auto kernel = kernelFor (amount);

    for (int block = 0; block < numBlocks; ++block)
    {
        const auto& info = kernel->blocks[(size_t) block];
        const auto firstBin = block * lanes;

        if (info.lanesAlike)
            smoothBlockOfAlikeLanes (*kernel, info, in, out, firstBin);
        else
            for (int bin = firstBin; bin < firstBin + lanes; ++bin)
                out[bin] = smoothOneBin (*kernel, in, bin);
    }

    for (int i = 1; i < numBins; ++i)
        out[engine::frameSize - i] = out[i];
}
