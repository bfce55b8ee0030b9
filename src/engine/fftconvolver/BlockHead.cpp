#include "engine/fftconvolver/BlockHead.h"

#include <algorithm>
#include <cassert>

namespace fftconvolver
{
void BlockHead::init (size_t partitionSize, size_t partitionCount, const float* impulseResponse,
                      size_t impulseResponseLength, const Kernels& kernelTable)
{
    size = partitionSize;
    count = partitionCount;
    kernels = &kernelTable;
    fft.emplace (2 * size, kernelTable);
    assert (fft->bins() == size && size % 16 == 0);

    partitionSpectra.assign (2 * size * count, 0.0f);
    inputSpectra.assign (2 * size * count, 0.0f);
    sumRe.assign (size, 0.0f);
    sumIm.assign (size, 0.0f);
    workRe.assign (size, 0.0f);
    workIm.assign (size, 0.0f);
    recent.assign (2 * size + maximumDirectGroup, 0.0f);
    piece.assign (2 * size, 0.0f);
    blockOutput.assign (size, 0.0f);
    earlier.assign (size, 0.0f);
    earlierReady = false;
    block = 0;

    // Overlap-save: each partition zero-padded to the transform size, the inverse
    // transform's factor of its size taken out exactly (a power of two).
    std::vector<float> padded (2 * size);
    const auto scale = 1.0f / (float) (2 * size);

    for (size_t q = 0; q < count; ++q)
    {
        std::fill (padded.begin(), padded.end(), 0.0f);
        const auto first = q * size;

        if (first < impulseResponseLength)
            std::copy_n (impulseResponse + first, std::min (size, impulseResponseLength - first), padded.begin());

        auto* re = partitionSpectra.data() + 2 * size * q;
        fft->forward (padded.data(), re, re + size, workRe.data(), workIm.data());

        for (size_t k = 0; k < 2 * size; ++k)
            re[k] *= scale;
    }

    splatTaps.assign (4 * size, 0.0f);

    for (size_t k = 0; k < std::min (size, impulseResponseLength); ++k)
        std::fill_n (splatTaps.begin() + (std::ptrdiff_t) (4 * k), 4, impulseResponse[k]);
}

void BlockHead::process (const float* input, float* output, size_t length, size_t inBlock)
{
    assert (inBlock + length <= size);

    if (length == 0)
        return;

    auto* current = recent.data() + size;
    std::copy (input, input + length, current + inBlock);

    if (inBlock + length == size)
    {
        completeBlock (output, inBlock);
        return;
    }

    if (length >= shortestTransformedPiece)
    {
        transformPiece (output, inBlock, length);
        return;
    }

    if (! earlierReady)
        addEarlierBlocks();

    kernels->convolveDirect (splatTaps.data(), size, current + inBlock, output, length);

    for (size_t i = 0; i < length; ++i)
        output[i] += earlier[inBlock + i];
}

// The block's spectrum goes into the delay line; the product sum over all
// partitions gives the block's output, or, when earlier blocks were already
// added for a cut block, the first partition's product gives the rest of it.
void BlockHead::completeBlock (float* output, size_t inBlock)
{
    auto* slot = inputSpectra.data() + 2 * size * block;
    fft->forward (recent.data(), slot, slot + size, workRe.data(), workIm.data());

    if (earlierReady)
        kernels->sumOfProducts (slot, 0, partitionSpectra.data(), 1, size, sumRe.data(), sumIm.data(), 0, size);
    else
        kernels->sumOfProducts (inputSpectra.data(), block, partitionSpectra.data(), count, size,
                                sumRe.data(), sumIm.data(), 0, size);

    transformBack (blockOutput.data());

    if (earlierReady)
        for (size_t i = inBlock; i < size; ++i)
            output[i - inBlock] = blockOutput[i] + earlier[i];
    else
        std::copy (blockOutput.begin() + (std::ptrdiff_t) inBlock, blockOutput.end(), output);

    std::copy (recent.begin() + (std::ptrdiff_t) size, recent.begin() + (std::ptrdiff_t) (2 * size), recent.begin());
    earlierReady = false;
    block = (block + 1) % count;
}

// The block's slot takes the spectrum of the window so far; the completed block
// overwrites it. The full product sum is then exact for the samples that have
// arrived. The missing ones would not reach them, but stale samples in their
// place would spread a NaN that the response had long let go of.
void BlockHead::transformPiece (float* output, size_t inBlock, size_t length)
{
    const auto arrived = size + inBlock + length;
    std::copy (recent.begin(), recent.begin() + (std::ptrdiff_t) arrived, piece.begin());
    std::fill (piece.begin() + (std::ptrdiff_t) arrived, piece.end(), 0.0f);

    auto* slot = inputSpectra.data() + 2 * size * block;
    fft->forward (piece.data(), slot, slot + size, workRe.data(), workIm.data());
    kernels->sumOfProducts (inputSpectra.data(), block, partitionSpectra.data(), count, size,
                            sumRe.data(), sumIm.data(), 0, size);
    transformBack (blockOutput.data());
    std::copy_n (blockOutput.begin() + (std::ptrdiff_t) inBlock, length, output);
}

// The current block's slot still holds the spectrum that fell out of the delay
// line; silenced, the full product sum leaves out the current block.
void BlockHead::addEarlierBlocks()
{
    earlierReady = true;

    if (count == 1)
    {
        std::fill (earlier.begin(), earlier.end(), 0.0f);
        return;
    }

    auto* slot = inputSpectra.data() + 2 * size * block;
    std::fill (slot, slot + 2 * size, 0.0f);
    kernels->sumOfProducts (inputSpectra.data(), block, partitionSpectra.data(), count, size,
                            sumRe.data(), sumIm.data(), 0, size);
    transformBack (earlier.data());
}

// Overlap-save keeps the second half of the inverse transform.
void BlockHead::transformBack (float* secondHalf)
{
    auto* re = workRe.data();
    auto* im = workIm.data();
    fft->fromSpectrum (sumRe.data(), sumIm.data(), re, im, 0, fft->spectrumUnits());

    for (auto pass = fft->passCount(); pass-- > 0;)
        fft->inversePass (pass, re, im, 0, fft->passUnits (pass));

    std::fill (secondHalf, secondHalf + size, 0.0f);
    fft->addUnpacked (re, im, secondHalf, size / 2, size);
}
} // namespace fftconvolver
