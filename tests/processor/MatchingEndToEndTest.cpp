// The whole road through the processor: record a target (pink noise through a
// known filter) and a source (the same kind of noise, unfiltered), audition,
// and check that the output's long-term spectrum has moved onto the target's.
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Pink noise by Paul Kellet's economical filter over white noise.
class PinkNoise
{
public:
    explicit PinkNoise (unsigned seed) : rng (seed) {}

    float next()
    {
        const auto white = dist (rng);
        b0 = 0.99765f * b0 + white * 0.0990460f;
        b1 = 0.96300f * b1 + white * 0.2965164f;
        b2 = 0.57000f * b2 + white * 1.0526913f;
        return 0.1f * (b0 + b1 + b2 + white * 0.1848f);
    }

private:
    std::mt19937 rng;
    std::uniform_real_distribution<float> dist { -1.0f, 1.0f };
    float b0 = 0, b1 = 0, b2 = 0;
};

// The "known filter": a +8 dB peak at 2 kHz, one octave wide, and a -6 dB shelf above 8 kHz.
struct KnownFilter
{
    juce::dsp::IIR::Filter<float> peak, shelf;

    KnownFilter()
    {
        peak.coefficients = juce::dsp::IIR::Coefficients<float>::makePeakFilter (rate, 2000.0f, 1.4f, juce::Decibels::decibelsToGain (8.0f));
        shelf.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighShelf (rate, 8000.0f, 0.7f, juce::Decibels::decibelsToGain (-6.0f));
    }

    float process (float x) { return shelf.processSample (peak.processSample (x)); }
};

// Long-term power per third-octave band, by averaging Hann-windowed spectra.
class BandAnalyser
{
public:
    void add (const float* x, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            frame[(size_t) fill++] = x[i];

            if (fill == size)
            {
                analyse();
                fill = 0;
            }
        }
    }

    std::vector<double> bandsDb() const
    {
        std::vector<double> result;

        for (double centre = 100.0; centre <= 12000.0; centre *= std::pow (2.0, 1.0 / 3.0))
        {
            const auto lo = (int) std::ceil (centre / std::pow (2.0, 1.0 / 6.0) / binHz);
            const auto hi = (int) std::floor (centre * std::pow (2.0, 1.0 / 6.0) / binHz);
            double sum = 0.0;
            for (int k = lo; k <= hi; ++k)
                sum += power[(size_t) k];
            result.push_back (10.0 * std::log10 (sum / (hi - lo + 1)));
        }

        return result;
    }

private:
    static constexpr int order = 13, size = 1 << order;
    static constexpr double binHz = rate / size;

    void analyse()
    {
        std::vector<float> data (2 * size, 0.0f);
        for (int i = 0; i < size; ++i)
            data[(size_t) i] = frame[(size_t) i] * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size));

        fft.performFrequencyOnlyForwardTransform (data.data());
        for (int k = 0; k <= size / 2; ++k)
            power[(size_t) k] += (double) data[(size_t) k] * data[(size_t) k];
    }

    juce::dsp::FFT fft { order };
    std::vector<float> frame = std::vector<float> (size);
    std::vector<double> power = std::vector<double> (size / 2 + 1);
    int fill = 0;
};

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
    void run (PinkNoise& noise, KnownFilter* filter, int numBlocks, BandAnalyser* analyser = nullptr)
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
    void record (std::atomic<bool>& flag, int& blockCount, PinkNoise& noise, KnownFilter* filter)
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
    KnownFilter targetFilter;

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
    KnownFilter reference;
    BandAnalyser targetBands, sourceBands, outputBands;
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

    const auto target = targetBands.bandsDb(), source = sourceBands.bandsDb(), output = outputBands.bandsDb();
    double largestMiss = 0.0, largestOriginalMiss = 0.0;

    for (size_t band = 0; band < target.size(); ++band)
    {
        largestMiss = std::max (largestMiss, std::abs (output[band] - target[band]));
        largestOriginalMiss = std::max (largestOriginalMiss, std::abs (source[band] - target[band]));
    }

    EXPECT_GT (largestOriginalMiss, 6.0);
    EXPECT_LT (largestMiss, 1.5) << "third-octave bands from 100 Hz to 12 kHz, in dB";
}
