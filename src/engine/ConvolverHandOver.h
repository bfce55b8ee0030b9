#pragma once

#include "engine/fftconvolver/FFTConvolver.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Publishes the current pair of convolvers to the audio thread without a lock,
// and makes sure a replaced pair is destroyed on the worker, never on the audio
// thread. The audio thread marks every block in which it uses the pair; the
// worker keeps each retired pair until the block that may still hold it ends.
class ConvolverHandOver
{
public:
    using Convolver = fftconvolver::FFTConvolver;

    // The pair one audio block works with. Held for the block, released at its end.
    class BlockReferences
    {
    public:
        explicit BlockReferences (ConvolverHandOver& owner) noexcept
            : handOver (owner)
        {
            // Entering the block must be ordered before reading the pointers; the
            // worker relies on it when it decides a retired pair is free.
            handOver.audioBlockSequence.fetch_add (1, std::memory_order_seq_cst);
            left = handOver.publishedLeft.load (std::memory_order_seq_cst);
            right = handOver.publishedRight.load (std::memory_order_seq_cst);
        }

        ~BlockReferences() { handOver.audioBlockSequence.fetch_add (1, std::memory_order_seq_cst); }

        Convolver* left = nullptr;
        Convolver* right = nullptr;

        BlockReferences (const BlockReferences&) = delete;
        BlockReferences& operator= (const BlockReferences&) = delete;

    private:
        ConvolverHandOver& handOver;
    };

    // Audio thread: the pair for this block (either may be null before the first install).
    BlockReferences takeForBlock() noexcept { return BlockReferences (*this); }

    // Worker, holding the engine mutex: replaces the current pair, left first.
    void install (std::shared_ptr<Convolver> left, std::shared_ptr<Convolver> right)
    {
        retire (std::move (leftConvolver));
        leftConvolver = std::move (left);
        publishedLeft.store (leftConvolver.get(), std::memory_order_seq_cst);

        retire (std::move (rightConvolver));
        rightConvolver = std::move (right);
        publishedRight.store (rightConvolver.get(), std::memory_order_seq_cst);

        const auto sequence = audioBlockSequence.load (std::memory_order_seq_cst);

        for (auto& entry : retired)
            if (entry.sequenceAtRetirement == noSequence)
                entry.sequenceAtRetirement = sequence;
    }

    // Worker: destroys the retired convolvers that no audio block can still use.
    void releaseRetired()
    {
        const auto now = audioBlockSequence.load (std::memory_order_seq_cst);

        // Even: no block was running when the pair was replaced. Odd: the block
        // that was running then has ended once the sequence moved on.
        auto isFree = [now] (const Retired& entry)
        {
            return entry.sequenceAtRetirement % 2 == 0 || now != entry.sequenceAtRetirement;
        };

        retired.erase (std::remove_if (retired.begin(), retired.end(), isFree), retired.end());
    }

    size_t numRetired() const noexcept { return retired.size(); }

    // The current pair; the worker replaces both under the engine mutex.
    std::shared_ptr<Convolver> leftConvolver;
    std::shared_ptr<Convolver> rightConvolver;

private:
    static constexpr uint64_t noSequence = UINT64_MAX;

    struct Retired
    {
        std::shared_ptr<Convolver> convolver;
        uint64_t sequenceAtRetirement = noSequence;
    };

    void retire (std::shared_ptr<Convolver> convolver)
    {
        if (convolver != nullptr)
            retired.push_back ({ std::move (convolver), noSequence });
    }

    std::atomic<Convolver*> publishedLeft { nullptr };
    std::atomic<Convolver*> publishedRight { nullptr };
    std::atomic<uint64_t> audioBlockSequence { 0 };  // odd while an audio block holds the pair
    std::vector<Retired> retired;                     // worker alone
};
