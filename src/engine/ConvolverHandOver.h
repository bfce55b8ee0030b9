#pragma once

#include "engine/fftconvolver/FFTConvolver.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

// The convolvers of one designed filter: one per channel, and what a hand-over
// to them needs to know. Built and initialised by the worker, then read-only
// but for the convolvers' own state, which only the audio thread touches.
struct ConvolverPair
{
    fftconvolver::FFTConvolver left, right;
    int warmUpSamples = 0; // input the pair must have seen before its output counts: its response's length
    int fadeSamples = 0;   // length of the crossfade that hands the sound over to it
    size_t callSizeHint = 0; // the host block the convolvers were planned for
};

// Publishes each new pair of convolvers to the audio thread without a lock, and
// lets the audio thread move from the pair it plays to the newest one without a
// break in the sound: the new pair is fed the live input beside the playing one
// until it has seen a whole response length of it (older input cannot reach its
// output), then a short crossfade hands over. At most two pairs run at once; a
// pair installed while a hand-over runs waits until that one is complete, and
// only the newest waiting pair is ever started.
//
// Every pair is owned by the worker and destroyed there, never on the audio
// thread: the audio thread announces the pairs it uses in two slots, and the
// worker frees only pairs that are neither announced nor the newest.
//
// Worker (holding the engine mutex): install. Worker: releaseUnused.
// Audio thread: everything between "Audio thread" and "Worker" below.
class ConvolverHandOver
{
public:
    ConvolverHandOver() = default;

    //==========================================================================
    // Audio thread, at the start of each stretch it convolves: when no hand-over
    // runs, starts one to the newest pair. The very first pair plays at once.
    void takeNewest() noexcept
    {
        if (incomingPair != nullptr || newestPair.load() == playingPair)
            return;

        auto* newest = newestPair.load();

        // Announce before use, then check the pair is still the newest: once it
        // is not, the worker may already have freed it.
        for (;;)
        {
            heldIncoming.store (newest);
            auto* again = newestPair.load();

            if (again == newest)
                break;

            newest = again;
        }

        incomingPair = newest;
        samplesFed = 0;
        samplesFaded = 0;

        if (playingPair == nullptr)
            promote();
    }

    // Audio thread, in a block that convolves nothing: nobody hears the hand-over,
    // so the newest pair takes over at once.
    void skipToNewest() noexcept
    {
        if (incomingPair != nullptr)
            promote();

        takeNewest();

        if (incomingPair != nullptr)
            promote();
    }

    ConvolverPair* playing() const noexcept { return playingPair; }
    ConvolverPair* incoming() const noexcept { return incomingPair; }

    // Where the next stretch of a running hand-over lies: samples [0, fadeStart)
    // come from the playing pair alone, [fadeStart, fadeEnd) are the crossfade,
    // whose first sample is fade step fadePosition of fadeLength, and
    // [fadeEnd, length) come from the incoming pair alone.
    struct Stretch
    {
        int fadeStart = 0, fadeEnd = 0, fadePosition = 0, fadeLength = 0;
    };

    Stretch planStretch (int length) const noexcept
    {
        Stretch s;
        s.fadeLength = incomingPair->fadeSamples;
        s.fadePosition = samplesFaded;
        s.fadeStart = std::min (length, std::max (0, incomingPair->warmUpSamples - samplesFed));
        s.fadeEnd = std::min (length, s.fadeStart + (s.fadeLength - samplesFaded));
        return s;
    }

    // After both channels of the stretch ran: counts it, and completes the
    // hand-over once the incoming pair has seen enough input and faded in.
    void advance (const Stretch& s, int length) noexcept
    {
        samplesFed = std::min (samplesFed + length, incomingPair->warmUpSamples);
        samplesFaded += s.fadeEnd - s.fadeStart;

        if (samplesFed >= incomingPair->warmUpSamples && samplesFaded >= incomingPair->fadeSamples)
            promote();
    }

    //==========================================================================
    // Worker, holding the engine mutex: offers a new pair. The audio thread
    // starts on it when no other hand-over runs.
    void install (std::unique_ptr<ConvolverPair> pair)
    {
        auto* offered = pair.get();
        pairs.push_back (std::move (pair));
        newestPair.store (offered);
    }

    // Worker: destroys every pair that the audio thread neither uses nor may
    // still take. Reads the incoming slot before the playing slot, the reverse
    // of the order in which the audio thread moves a pair from one to the other.
    void releaseUnused()
    {
        const auto* newest = newestPair.load();
        const auto* incomingNow = heldIncoming.load();
        const auto* playingNow = heldPlaying.load();

        pairs.erase (std::remove_if (pairs.begin(), pairs.end(),
                                     [&] (const std::unique_ptr<ConvolverPair>& p)
                                     { return p.get() != newest && p.get() != incomingNow && p.get() != playingNow; }),
                     pairs.end());
    }

    // Any thread, for tests and waiting: the pair installed last (null before the first).
    const ConvolverPair* newest() const noexcept { return newestPair.load(); }

    // Worker: pairs still kept, the newest included.
    size_t numPairsKept() const noexcept { return pairs.size(); }

private:
    void promote() noexcept
    {
        // Playing slot first, then the incoming slot: the pair is announced throughout.
        heldPlaying.store (incomingPair);
        playingPair = incomingPair;
        incomingPair = nullptr;
        heldIncoming.store (nullptr);
    }

    std::atomic<ConvolverPair*> newestPair { nullptr };   // worker writes; audio reads
    std::atomic<ConvolverPair*> heldPlaying { nullptr };  // audio writes; worker reads
    std::atomic<ConvolverPair*> heldIncoming { nullptr }; // audio writes; worker reads

    ConvolverPair* playingPair = nullptr;   // audio alone
    ConvolverPair* incomingPair = nullptr;  // audio alone
    int samplesFed = 0;                     // audio alone: input the incoming pair has seen, up to its warm-up
    int samplesFaded = 0;                   // audio alone: crossfade steps done

    std::vector<std::unique_ptr<ConvolverPair>> pairs; // worker alone
};
