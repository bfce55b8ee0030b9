#pragma once

// The numbers the matching engine's behaviour rests on, each defined once.
namespace engine
{
constexpr int fftOrder = 13;
constexpr int frameSize = 1 << fftOrder;      // FIFO, analysis frame, FFT and spectrum length
constexpr int nyquistBin = frameSize / 2;     // bin 4096; bins above it mirror those below
constexpr int hopSize = 2048;                 // a new frame every hop once the FIFO is full
constexpr int scratchSize = 20000;            // longest stretch `process` handles in one piece
constexpr int liveHistoryLength = 32;         // spectra kept for the live average
constexpr int convolverBlockSize = 64;        // partition size handed to every convolver
constexpr int handOverFadeMs = 5;             // crossfade from the playing filter to a new one
constexpr int workerPauseMs = 10;             // sleep at the start of every worker pass
constexpr float magnitudeScale = 0.000244140625f; // 1/4096, applied to every FFT magnitude
constexpr int defaultSampleRate = 48000;      // assumed until the host prepares the processor
} // namespace engine
