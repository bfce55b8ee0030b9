#include "engine/SpectrumSmoothing.h"

#include "engine/EngineConstants.h"
#include "engine/RecentResults.h"
#include "engine/SpectrumMirror.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Defined to 0 by a build that checks the one-bin path alone.
#ifndef VARNELLE_SMOOTH_WITH_SSE
 #if defined(__SSE2__) || defined(_M_X64)
  #define VARNELLE_SMOOTH_WITH_SSE 1
 #else
  #define VARNELLE_SMOOTH_WITH_SSE 0
 #endif
#endif

#if VARNELLE_SMOOTH_WITH_SSE
 #include <emmintrin.h>
#endif

namespace
{
constexpr int numBins = engine::nyquistBin;   // bins 0 to 4095 are smoothed
constexpr int maximumSideTaps = 99;
constexpr double pi = juce::MathConstants<double>::pi;

// Bins are smoothed in blocks of neighbours, one bin per vector lane, four
// vectors of four. Each lane does exactly the arithmetic of the one-bin loop,
// in the same order; a lane whose kernel has fewer taps than its block's widest
// keeps its sum unchanged for the extra taps (adding a zero-weighted tap would
// turn -0 into +0 and infinity into NaN).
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
            bool everyLaneSmoothed = true;
            bool everyLaneCopied = true;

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
                tapLimits[(size_t) bin] = (float) count;
                info.maximumTaps = std::max (info.maximumTaps, count);
                info.minimumTaps = lane == 0 ? count : std::min (info.minimumTaps, count);
                everyLaneSmoothed = everyLaneSmoothed && smoothed[(size_t) bin];
                everyLaneCopied = everyLaneCopied && ! smoothed[(size_t) bin];
            }

            // Tap-major layout, zero where a lane has fewer taps than the block.
            for (int j = 0; j < info.maximumTaps; ++j)
                for (int lane = 0; lane < lanes; ++lane)
                    weights.push_back (j < taps[(size_t) (block * lanes + lane)] ? laneWeights[(size_t) lane][(size_t) j]
                                                                                   : 0.0f);

            // Lanes run side by side only where every bin is averaged and none
            // reaches below bin 0, whose index is clamped (the lowest few blocks).
            info.lanesSideBySide = everyLaneSmoothed && block * lanes - info.maximumTaps >= 0;
            info.lanesCopied = everyLaneCopied;
        }
    }

    struct Block
    {
        size_t firstWeight = 0;
        int minimumTaps = 0;   // taps that every lane of the block has
        int maximumTaps = 0;
        bool lanesSideBySide = false;   // every lane averaged, no left index clamped
        bool lanesCopied = false;       // no lane averaged ("Smooth" 0, the lowest bins)
    };

    const float amount;
    std::array<bool, numBins> smoothed {};   // W > 1: averaged; otherwise copied
    std::array<int, numBins> taps {};        // side taps on each side
    std::array<float, numBins> tapLimits {}; // the same, as floats to compare in vector lanes
    std::array<float, numBins> norms {};     // 1 + the sum of both sides' weights, summed in tap order
    std::array<Block, numBlocks> blocks {};
    std::vector<float> weights;              // per block: maximumTaps rows of `lanes` weights
};

// The worker and the message thread usually ask for the same amount; a few
// entries let a moving "Smooth" knob build each kernel once. Keyed by the bits
// of the amount, so that every float (NaN too) finds its own kernel. The store
// is never destroyed: a worker may still ask while the library unloads.
std::shared_ptr<const SmoothingKernel> kernelFor (float amount)
{
    static auto& kernels = *new RecentResults<uint32_t, SmoothingKernel, 4>();
    uint32_t bits;
    std::memcpy (&bits, &amount, sizeof (bits));
    return kernels.get (bits, [amount] { return std::make_shared<const SmoothingKernel> (amount); });
}

// A NaN bin stays that NaN whatever its neighbours: its sum starts with it, and
// x86 arithmetic passes on the NaN of its first operand. While nothing has been
// recorded every ratio bin is NaN, and this spares the idle worker the kernel's
// weights (most of a megabyte it would otherwise fetch every 10 ms).
float smoothOneBin (const SmoothingKernel& kernel, const float* in, int bin)
{
    if (! kernel.smoothed[(size_t) bin] || std::isnan (in[bin]))
        return in[bin];

    const auto lane = bin % lanes;
    const auto* weight = kernel.weights.data() + kernel.blocks[(size_t) (bin / lanes)].firstWeight + lane;
    auto sum = in[bin];

    for (int j = 1; j <= kernel.taps[(size_t) bin]; ++j, weight += lanes)
        sum += (in[std::max (bin - j, 0)] + in[bin + j]) * *weight;

    return sum / kernel.norms[(size_t) bin];
}

#if VARNELLE_SMOOTH_WITH_SSE
void smoothLanesSideBySide (const SmoothingKernel& kernel, const SmoothingKernel::Block& block,
                            const float* in, float* out, int firstBin)
{
    constexpr int groups = lanes / 4;
    __m128 sums[groups], tapLimits[groups];
    int nanLanes = 0;

    for (int g = 0; g < groups; ++g)
    {
        sums[g] = _mm_loadu_ps (in + firstBin + 4 * g);
        tapLimits[g] = _mm_loadu_ps (kernel.tapLimits.data() + firstBin + 4 * g);
        nanLanes |= _mm_movemask_ps (_mm_cmpunord_ps (sums[g], sums[g])) << (4 * g);
    }

    if (nanLanes == (1 << lanes) - 1)
    {
        std::copy_n (in + firstBin, lanes, out + firstBin);
        return;
    }

    const auto* weight = kernel.weights.data() + block.firstWeight;
    int j = 1;

    for (; j <= block.minimumTaps; ++j, weight += lanes)
    {
        for (int g = 0; g < groups; ++g)
        {
            const auto pair = _mm_add_ps (_mm_loadu_ps (in + firstBin - j + 4 * g), _mm_loadu_ps (in + firstBin + j + 4 * g));
            sums[g] = _mm_add_ps (sums[g], _mm_mul_ps (pair, _mm_loadu_ps (weight + 4 * g)));
        }
    }

    for (; j <= block.maximumTaps; ++j, weight += lanes)
    {
        const auto tap = _mm_set1_ps ((float) j);

        for (int g = 0; g < groups; ++g)
        {
            const auto pair = _mm_add_ps (_mm_loadu_ps (in + firstBin - j + 4 * g), _mm_loadu_ps (in + firstBin + j + 4 * g));
            const auto added = _mm_add_ps (sums[g], _mm_mul_ps (pair, _mm_loadu_ps (weight + 4 * g)));
            const auto active = _mm_cmple_ps (tap, tapLimits[g]);
            sums[g] = _mm_or_ps (_mm_and_ps (active, added), _mm_andnot_ps (active, sums[g]));
        }
    }

    for (int g = 0; g < groups; ++g)
        _mm_storeu_ps (out + firstBin + 4 * g, _mm_div_ps (sums[g], _mm_loadu_ps (kernel.norms.data() + firstBin + 4 * g)));
}
#endif
} // namespace

void smoothSpectrum (float amount, const float* in, float* out)
{
    const auto kernel = kernelFor (amount);

    for (int block = 0; block < numBlocks; ++block)
    {
        const auto firstBin = block * lanes;
        const auto& info = kernel->blocks[(size_t) block];

        if (info.lanesCopied)
        {
            std::copy_n (in + firstBin, lanes, out + firstBin);
            continue;
        }

#if VARNELLE_SMOOTH_WITH_SSE
        if (info.lanesSideBySide)
        {
            smoothLanesSideBySide (*kernel, info, in, out, firstBin);
            continue;
        }
#endif

        for (int bin = firstBin; bin < firstBin + lanes; ++bin)
            out[bin] = smoothOneBin (*kernel, in, bin);
    }

    engine::mirrorLowerHalf (out);
}
