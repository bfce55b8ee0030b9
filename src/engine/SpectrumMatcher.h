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

    // Applies one parameter's normalised value (index as in the parameter table).
    // Takes `mutex` only for "Live".
    void setParameter (int index, double normalisedValue);

    // Re-applies the twelve stored values, index 0 to 11.
    void applyAllParameters();

    // Load a recorded average spectrum (4096 values) into one side. Take `mutex`.
    void setTargetSpectrum (std::vector<float> values);
    void setSourceSpectrum (std::vector<float> values);

    // Exchanges target and source and recomputes the curve. Takes `mutex`.
    void swapSpectra();

    // The smoothed mean of the live history, into 8192 floats. Takes `mutex`.
    void getLiveAverage (float* out);

    // Audio thread: captures and, when auditioning, convolves one block in place.
    void process (juce::AudioBuffer<float>& buffer);

    // One pass of the worker without its pause: analyse the newest frame, then
    // rebuild when asked. The worker thread runs it every 10 ms; tests that stop
    // the worker drive it directly.
    void runWorkerPass();

    // The design steps. They take no lock: the caller holds `mutex`.
    void computeCorrectionCurve();
    std::vector<float> buildImpulseResponse();
    static void smoothSpectrum (float amount, const float* in, float* out);

    // Message thread or worker: restarts the capture, so the next frame needs 8192 new samples.
    void restartCapture() noexcept { fifoPos.store (0); }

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
    std::atomic<int> fifoPos { 0 };              // samples in inputFifo; audio advances it, any thread resets it to 0
    std::array<float, engine::scratchSize> monoScratch {};      // audio
    std::array<float, engine::scratchSize> convolvedScratch {}; // audio
    FrameHandOver analysisFrame;                 // complete frames, audio thread to worker, lock-free

    std::vector<std::vector<float>> liveHistory; // mutex: newest last, at most 32 spectra

    std::atomic<bool> rebuildNeeded { false };   // any thread sets it; the worker clears it. atomic

    Spectrum targetSum {};                       // mutex
    int targetBlockCount = 0;                    // mutex
    Spectrum sourceSum {};                       // mutex
    int sourceBlockCount = 0;                    // mutex
    Spectrum correctionCurve {};                 // mutex
    std::vector<float> impulseResponse;          // mutex: replaced whole by every rebuild

    std::atomic<float> irPeak { 0.0f };          // design writes; editor reads. atomic

    // Called by the worker after every rebuild, with `mutex` held. Replace it only
    // while holding `mutex`. It must not take `mutex` or wait for a thread that may.
    std::function<void()> onIrChanged = [] {};

    ConvolverHandOver convolvers;                // worker installs under mutex; audio reads lock-free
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
    void capture (const juce::AudioBuffer<float>& buffer, int start, int length);
    void convolve (fftconvolver::FFTConvolver* convolver, juce::AudioBuffer<float>& buffer,
                   int channel, int start, int length);

    JUCE_DECLARE_NON_COPYABLE (SpectrumMatcher)
};
