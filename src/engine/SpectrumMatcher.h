#pragma once

#include "engine/ConvolverHandOver.h"
#include "engine/EngineConstants.h"
#include "engine/FrameHandOver.h"
#include "engine/HostBlockSizes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The matching engine: captures the audio, analyses it on its own worker thread
// into the target and source spectrum sums, designs the correction filter and
// convolves the audio with it.
//
// Threads: the message thread (editor, state, parameter changes made there), the
// host's audio thread (`process`, and parameter changes during playback) and the
// engine's worker. Next to each field: who writes it, who reads it, and how it
// is shared. "mutex" fields are touched only while holding `mutex`; "atomic"
// fields are single values shared without it; "audio" fields belong to
// `process` alone; "worker" fields to the worker alone.
class SpectrumMatcher
{
public:
    using Spectrum = std::array<float, engine::frameSize>;

    SpectrumMatcher();
    ~SpectrumMatcher();

    // How "Live" empties the live history: now, under `mutex`, or, from a thread
    // that must not wait (the host's audio thread), by the worker's next pass.
    enum class LiveStep { now, onWorker };

    // Applies one parameter's normalised value (index as in the parameter table).
    // Takes `mutex` only for "Live", and only with LiveStep::now.
    void setParameter (int index, double normalisedValue, LiveStep liveStep = LiveStep::now);

    // Re-applies the twelve stored values, index 0 to 11.
    void applyAllParameters();

    // Load a recorded average spectrum (4096 values) into one side. Take `mutex`.
    void setTargetSpectrum (std::vector<float> values);
    void setSourceSpectrum (std::vector<float> values);

    // Exchanges target and source and recomputes the curve. Takes `mutex`.
    void swapSpectra();

    // After a change to the sums or counts that asks for no rebuild (a swap, a
    // clear): a design that failed on a finite curve is tried on the new ones.
    // The caller holds `mutex`.
    void retryFailedDesign();

    // The smoothed mean of the live history, into 8192 floats. Takes `mutex`.
    void getLiveAverage (float* out);

    // Audio thread: captures and, when auditioning, convolves one block in place.
    // A newly installed filter takes over through the convolvers' hand-over:
    // fed beside the playing one until it holds the input history, then crossfaded in.
    void process (juce::AudioBuffer<float>& buffer);

    // One pass of the worker without its pause: analyse the newest frame, then
    // rebuild when asked. The worker thread runs it every 10 ms; tests that stop
    // the worker drive it directly.
    void runWorkerPass();

    // The design steps. They take no lock: the caller holds `mutex`.
    void computeCorrectionCurve();
    std::vector<float> buildImpulseResponse();
    static void smoothSpectrum (float amount, const float* in, float* out);

    // Any thread: restarts the capture, so the next frame needs 8192 new samples.
    // A restart that arrives while a block captures takes effect with the next block.
    void restartCapture() noexcept
    {
        fifoPos.store (0);
        captureRestartRequested.store (true);
    }

    // Message thread (prepareToPlay): the host's announced maximum block size.
    // New convolvers follow when it changes their plan.
    void prepareForBlocks (int maximumBlockSize) noexcept
    {
        if (hostBlockSizes.prepare (maximumBlockSize))
            rebuildNeeded.store (true);
    }

    std::mutex mutex;                            // the engine mutex; not recursive

    std::atomic<int> sampleRate { engine::defaultSampleRate }; // processor writes; design and editor read. atomic

    Spectrum inputFifo {};                       // audio: mono capture, oldest first
    std::atomic<int> fifoPos { 0 };              // samples in inputFifo; audio advances it; reset it through restartCapture()
    std::atomic<bool> captureRestartRequested { false }; // restartCapture sets it; the next capturing block takes it
    std::array<float, engine::scratchSize> monoScratch {};      // audio
    std::array<float, engine::scratchSize> convolvedScratch {}; // audio: the playing pair's output
    std::array<float, engine::scratchSize> incomingScratch {};  // audio: the incoming pair's output during a hand-over
    FrameHandOver analysisFrame;                 // complete frames, audio thread to worker, lock-free

    std::vector<std::vector<float>> liveHistory; // mutex: newest last, at most 32 spectra

    std::atomic<bool> rebuildNeeded { false };   // any thread sets it; the worker clears it. atomic
    std::atomic<bool> liveResetPending { false }; // "Live" applied where it must not wait; the worker empties the history

    Spectrum targetSum {};                       // mutex
    int targetBlockCount = 0;                    // mutex
    Spectrum sourceSum {};                       // mutex
    int sourceBlockCount = 0;                    // mutex
    Spectrum correctionCurve {};                 // mutex
    std::vector<float> impulseResponse;          // mutex: replaced whole by every rebuild
    bool failedDesignWaits = false;              // mutex: the last design failed on a finite curve; only a change retries it

    std::atomic<float> irPeak { 0.0f };          // design writes; editor reads. atomic

    // Called by the worker after every rebuild, with `mutex` held. Replace it only
    // while holding `mutex`. It must not take `mutex` or wait for a thread that may.
    std::function<void()> onIrChanged = [] {};

    ConvolverHandOver convolvers;                // worker installs under mutex; audio hands over lock-free
    HostBlockSizes hostBlockSizes;               // processor and audio write; the worker plans convolvers by it. atomic

    juce::dsp::FFT irFft { engine::fftOrder };   // mutex: the transforms of the analysis and the design

    std::thread workerThread;                    // owner: started by the constructor, joined by the destructor
    std::atomic<bool> stopRequested { false };   // destructor sets it; worker reads it. atomic

    std::array<std::atomic<float>, 12> parameterValues {}; // last normalised value of each parameter. atomic
    std::atomic<float> smoothAmount { 0.0f };    // atomic, as all below
    std::atomic<float> lowsHz { 0.0f };
    std::atomic<float> highsHz { 24000.0f };
    std::atomic<float> amount { 1.0f };
    std::atomic<int> irLength { 2048 };
    std::atomic<int> irSampleRate { 48000 };
    std::atomic<bool> normalizeOutput { false };
    std::atomic<bool> stereoInput { true };
    std::atomic<bool> recordTarget { false };    // editor writes; audio and worker read
    std::atomic<bool> recordSource { false };    // editor writes; audio and worker read
    std::atomic<float> targetGain { 0.0f };
    std::atomic<float> sourceGain { 0.0f };
    std::atomic<bool> auditionEnabled { false };
    std::atomic<bool> liveEnabled { false };
    std::atomic<int> changeCounter { 1 };        // raised whenever what the plot shows may have changed

private:
    void workerLoop();
    void analyseFrame (FrameHandOver::Frame& frame);
    void rebuild();
    void setSpectrum (std::vector<float> values, Spectrum& sum, int& blockCount);
    void finishLiveReset();
    int capture (const juce::AudioBuffer<float>& buffer, int start, int length, int position);
    void convolve (juce::AudioBuffer<float>& buffer, int start, int length);
    void handOver (ConvolverPair& playing, ConvolverPair& incoming, juce::AudioBuffer<float>& buffer, int start, int length);

    JUCE_DECLARE_NON_COPYABLE (SpectrumMatcher)
};
