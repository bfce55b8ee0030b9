#include "engine/fftconvolver/PartitionLevel.h"

#include "engine/fftconvolver/SpectrumProduct.h"

#include <algorithm>
#include <cassert>

namespace fftconvolver
{
namespace
{
// A piece aims at this share of one block's work, so that the pieces of a job
// fill its blocks evenly.
constexpr double pieceShareOfBlock = 0.25;
} // namespace

PartitionLevel::PartitionLevel (const LevelLayout& levelLayout, size_t blockSize,
                                const float* impulseResponse, size_t impulseResponseLength, const Kernels& kernelTable)
    : layout (levelLayout),
      kernels (&kernelTable),
      blocksPerJob (levelLayout.partitionSize / blockSize),
      fft (2 * levelLayout.partitionSize, kernelTable),
      bins (levelLayout.partitionSize)
{
    assert (layout.offset + blockSize >= 2 * layout.partitionSize);

    partitionSpectra.assign (2 * bins * layout.partitionCount, 0.0f);
    inputSpectra.assign (2 * bins * layout.partitionCount, 0.0f);
    workRe.assign (bins, 0.0f);
    workIm.assign (bins, 0.0f);
    sumRe.assign (bins, 0.0f);
    sumIm.assign (bins, 0.0f);

    // Overlap-save: each partition zero-padded to the transform size; the inverse
    // transform's factor of its size is taken out here, exactly (a power of two).
    std::vector<float> padded (fft.realSize());
    const auto scale = 1.0f / (float) fft.realSize();

    for (size_t q = 0; q < layout.partitionCount; ++q)
    {
        std::fill (padded.begin(), padded.end(), 0.0f);
        const auto first = layout.offset + q * layout.partitionSize;

        if (first < impulseResponseLength)
            std::copy_n (impulseResponse + first, std::min (layout.partitionSize, impulseResponseLength - first), padded.begin());

        auto* re = partitionSpectra.data() + 2 * bins * q;
        auto* im = re + bins;
        fft.forward (padded.data(), re, im, workRe.data(), workIm.data());

        for (size_t k = 0; k < 2 * bins; ++k)
            re[k] *= scale;
    }

    std::fill (workRe.begin(), workRe.end(), 0.0f);
    std::fill (workIm.begin(), workIm.end(), 0.0f);
    schedule (blocksPerJob);
}

std::vector<PartitionLevel::Step> PartitionLevel::jobSteps (const RealFFT& fft, size_t partitionCount, const StepCosts& costs)
{
    const auto bins = fft.bins();
    std::vector<Step> steps;
    steps.push_back ({ Operation::pack, 0, bins, 4, costs.pack });

    auto passCost = [&fft, &costs] (size_t pass)
    {
        switch (fft.passKind (pass))
        {
            case RealFFT::PassKind::radix2: return costs.radix2;
            case RealFFT::PassKind::radix4: return costs.radix4;
            case RealFFT::PassKind::last:   return costs.lastPass;
            case RealFFT::PassKind::lastTwo: break;
        }

        return costs.lastTwoPasses;
    };

    for (size_t pass = 0; pass < fft.passCount(); ++pass)
        steps.push_back ({ Operation::forwardPass, pass, fft.passUnits (pass), fft.unitGranule (pass), passCost (pass) });

    steps.push_back ({ Operation::toSpectrum, 0, fft.spectrumUnits(), 1, costs.spectrum });

    steps.push_back ({ Operation::multiply, 0, bins, spectrumProductGranule, costs.multiply * (double) partitionCount });

    steps.push_back ({ Operation::fromSpectrum, 0, fft.spectrumUnits(), 1, costs.spectrum });

    for (auto pass = fft.passCount(); pass-- > 0;)
        steps.push_back ({ Operation::inversePass, pass, fft.passUnits (pass), fft.unitGranule (pass), passCost (pass) });

    // Overlap-save keeps the second half of the inverse transform.
    steps.push_back ({ Operation::addOutput, 0, bins / 2, 4, costs.addOutput });
    return steps;
}

double PartitionLevel::totalCost (const std::vector<Step>& steps)
{
    double cost = 0.0;

    for (const auto& step : steps)
        cost += (double) step.units * step.unitCost;

    return cost;
}

double PartitionLevel::costPerSample (size_t partitionSize, size_t partitionCount, const Kernels& kernels)
{
    const RealFFT fft (2 * partitionSize, kernels);
    return totalCost (jobSteps (fft, partitionCount, kernels.costs)) / (double) partitionSize;
}

// Cuts the steps into pieces of about pieceShareOfBlock of a block's share and
// deals them out to the blocks in order, each piece to the block in whose share
// of the total its middle falls.
void PartitionLevel::schedule (size_t blocks)
{
    const auto steps = jobSteps (fft, layout.partitionCount, kernels->costs);
    const auto perBlock = totalCost (steps) / (double) blocks;
    std::vector<size_t> pieceBlock;
    double done = 0.0;

    for (const auto& step : steps)
    {
        const auto wanted = (size_t) (pieceShareOfBlock * perBlock / step.unitCost);
        const auto unitsPerPiece = std::max (step.granule, wanted / step.granule * step.granule);

        for (size_t begin = 0; begin < step.units; begin += unitsPerPiece)
        {
            const auto end = std::min (step.units, begin + unitsPerPiece);
            const auto cost = (double) (end - begin) * step.unitCost;
            const auto block = std::min (blocks - 1, (size_t) ((done + 0.5 * cost) / perBlock));
            done += cost;

            // Pieces of a step that land in the same block run as one call.
            if (begin > 0 && pieceBlock.back() == block)
            {
                pieces.back().end = end;
                continue;
            }

            pieces.push_back ({ step.operation, step.argument, begin, end });
            pieceBlock.push_back (block);
        }
    }

    phaseStart.assign (blocks + 1, pieces.size());

    for (auto p = pieces.size(); p-- > 0;)
        phaseStart[pieceBlock[p]] = p;

    for (auto b = blocks; b-- > 0;)
        phaseStart[b] = std::min (phaseStart[b], phaseStart[b + 1]);
}

// The job for stretch j starts in the block that completes it, (j + 1) blocksPerJob - 1,
// and runs through the next blocksPerJob - 1 blocks.
void PartitionLevel::runBlock (uint64_t blockIndex, SampleRing& input, SampleRing& output)
{
    const auto sinceFirstJob = blockIndex + 1;

    if (sinceFirstJob < blocksPerJob)
        return;

    const auto job = sinceFirstJob / blocksPerJob - 1;
    const auto phase = (size_t) (sinceFirstJob % blocksPerJob);

    for (auto p = phaseStart[phase]; p < phaseStart[phase + 1]; ++p)
        runPiece (pieces[p], job, input, output);
}

void PartitionLevel::runPiece (const Piece& piece, uint64_t job, SampleRing& input, SampleRing& output)
{
    const auto size = layout.partitionSize;
    const auto count = layout.partitionCount;
    auto* re = workRe.data();
    auto* im = workIm.data();

    switch (piece.operation)
    {
        case Operation::pack:
        {
            // The newest two stretches: samples from (job - 1) size, two per complex point.
            // For job 0 the position wraps round the ring to samples not yet written: silence.
            const auto first = (job * size - size) + 2 * piece.begin;
            input.forEachSpan (first, 2 * (piece.end - piece.begin), [&] (float* samples, size_t offset, size_t n)
            {
                fft.pack (samples, re, im, piece.begin + offset / 2, piece.begin + (offset + n) / 2);
            });
            break;
        }

        case Operation::forwardPass:
            fft.forwardPass (piece.argument, re, im, piece.begin, piece.end);
            break;

        case Operation::toSpectrum:
        {
            auto* x = inputSpectra.data() + 2 * bins * (size_t) (job % count);
            fft.toSpectrum (re, im, x, x + bins, piece.begin, piece.end);
            break;
        }

        case Operation::multiply:
            // Slots not yet written are still zero, the silence before the stream.
            kernels->sumOfProducts (inputSpectra.data(), (size_t) (job % count), partitionSpectra.data(), count,
                                    bins, sumRe.data(), sumIm.data(), piece.begin, piece.end);
            break;

        case Operation::fromSpectrum:
            fft.fromSpectrum (sumRe.data(), sumIm.data(), re, im, piece.begin, piece.end);
            break;

        case Operation::inversePass:
            fft.inversePass (piece.argument, re, im, piece.begin, piece.end);
            break;

        case Operation::addOutput:
        {
            const auto half = bins / 2;
            const auto first = job * size + layout.offset + 2 * piece.begin;
            output.forEachSpan (first, 2 * (piece.end - piece.begin), [&] (float* samples, size_t offset, size_t n)
            {
                fft.addUnpacked (re, im, samples, half + piece.begin + offset / 2, half + piece.begin + (offset + n) / 2);
            });
            break;
        }
    }
}
} // namespace fftconvolver
