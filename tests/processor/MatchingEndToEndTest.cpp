// The whole road through the processor: record a target (pink noise through a
// peak and a shelf) and a source (the same kind of noise, unfiltered), audition,
// and check that the output's long-term spectrum has moved onto the target's.
#include "BandLevels.h"
#include "DemoSignals.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Third-octave bands from 100 Hz to 12 kHz.
std::vector<double> bandCentres()
{
    std::vector<double> centres;
    for (double centre = 100.0; centre <= 12000.0; centre *= std::pow (2.0, 1.0 / 3.0))
        centres.push_back (centre);
    return centres;
}

struct Session
{
    Session()
    {
        p.prepareToPlay (rate, blockSize);
        p.getParameterByIndex (ParameterIndex::smooth).setValueNotifyingHost (0.3f);
        p.getParameterByIndex (ParameterIndex::irLength).setValueNotifyingHost (1.0f);
    }

    // Runs blocks through the processor; while recording, waits for the worker to
    // take each frame so that every frame counts.
    void run (PinkNoise& noise, PeakAndShelf* filter, int numBlocks, BandLevels* analyser = nullptr)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        auto& e = p.spectrumMatcher;

        for (int b = 0; b < numBlocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                auto x = noise.next();
                if (filter != nullptr)
                    x = filter->process (x);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            p.processBlock (buffer, midi);

            if (analyser != nullptr)
                analyser->add (buffer.getReadPointer (0), blockSize);

            while ((e.recordTarget || e.recordSource) && e.analysisFrame.isFrameReady())
                juce::Thread::sleep (1);
        }
    }

    // Records 300 blocks, which hold 72 frames, and stops once the worker has
    // counted the last of them (it reads the flag when it analyses a frame).
    void record (std::atomic<bool>& flag, int& blockCount, PinkNoise& noise, PeakAndShelf* filter)
    {
        auto& e = p.spectrumMatcher;
        e.restartCapture();
        flag = true;
        run (noise, filter, 300);

        for (int i = 0; i < 5000; ++i)
        {
            {
                const std::lock_guard<std::mutex> lock (e.mutex);
                if (blockCount >= 72)
                    break;
            }
            juce::Thread::sleep (2);
        }

        flag = false;
    }

    MurkwellAudioProcessor p;
};
} // namespace

TEST (MatchingEndToEnd, TheOutputTakesOnTheTargetsTonalBalance)
{
    Session session;
    auto& e = session.p.spectrumMatcher;
    PinkNoise noise (1);
    PeakAndShelf targetFilter (rate);

    session.record (e.recordTarget, e.targetBlockCount, noise, &targetFilter);
    session.record (e.recordSource, e.sourceBlockCount, noise, nullptr);

    {
        const std::lock_guard<std::mutex> lock (e.mutex);
        ASSERT_EQ (e.targetBlockCount, 72); // every frame of 300 blocks of 512
        ASSERT_EQ (e.sourceBlockCount, 72);
    }

    // Wait for the rebuild that follows the last frame.
    for (int i = 0; i < 2000; ++i)
    {
        {
            const std::lock_guard<std::mutex> lock (e.mutex);
            if (! e.rebuildNeeded && ! e.impulseResponse.empty())
                break;
        }
        juce::Thread::sleep (5);
    }

    session.p.getParameterByIndex (ParameterIndex::audition).setValueNotifyingHost (1.0f);
    session.run (noise, nullptr, 20); // the filter's tail settles

    // The same fresh noise three ways: as the target would sound, unprocessed, and matched.
    PinkNoise fresh (2), sameFresh (2);
    PeakAndShelf reference (rate);
    BandLevels targetBands (rate, bandCentres()), sourceBands (rate, bandCentres()), outputBands (rate, bandCentres());
    {
        std::vector<float> plain (blockSize), filtered (blockSize);
        for (int b = 0; b < 1000; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                plain[(size_t) i] = sameFresh.next();
                filtered[(size_t) i] = reference.process (plain[(size_t) i]);
            }
            sourceBands.add (plain.data(), blockSize);
            targetBands.add (filtered.data(), blockSize);
        }
    }
    session.run (fresh, nullptr, 1000, &outputBands);

    const auto target = targetBands.levelsDb(), source = sourceBands.levelsDb(), output = outputBands.levelsDb();
    double largestMiss = 0.0, largestOriginalMiss = 0.0;

    for (size_t band = 0; band < target.size(); ++band)
    {
        largestMiss = std::max (largestMiss, std::abs (output[band] - target[band]));
        largestOriginalMiss = std::max (largestOriginalMiss, std::abs (source[band] - target[band]));
    }

    EXPECT_GT (largestOriginalMiss, 6.0);
    EXPECT_LT (largestMiss, 1.5) << "third-octave bands from 100 Hz to 12 kHz, in dB";
}
