/*
 * Prints one hash per combination of recording, band and curve rate. Each hash covers the curve
 * and the samples and peak of 32 impulse-response designs made from it. Every line's hash is
 * folded into a final hash, so that printed value changes whenever any combination's bits do.
 */
#include "engine/CorrectionCurve.h"
#include "engine/EngineConstants.h"
#include "engine/ImpulseResponseDesign.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// Designs curves and impulse responses from fixed synthetic recordings over
// every length, rate pair and a range of settings, and prints an FNV-1a hash of
// each result's bits. NaNs (a curve while nothing is recorded) hash as one
// value: their payload bits are not part of the design.

namespace
{
struct Fingerprint
{
    // The FNV-1a starting value; addBytes xors each byte in and then multiplies by the FNV-1a
    // prime.
    uint64_t hash = 14695981039346656037ull;

    void addBytes (const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            hash ^= static_cast<const unsigned char*> (data)[i];
            hash *= 1099511628211ull;
        }
    }

    void addFloats (const float* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            // Any NaN, whatever its sign or payload, is swapped for the one nanf("") gives before
            // hashing. Every other value, including -0 against +0, hashes by its exact bits.
            const auto value = std::isnan (values[i]) ? std::nanf ("") : values[i];
            addBytes (&value, sizeof (value));
        }
    }
};

// A sum of `frames` magnitude spectra: a slope with a deterministic ripple.
std::vector<float> recordedSum (double decibelsPerOctave, int frames, uint32_t seed)
{
    std::vector<float> sum ((size_t) engine::frameSize, 0.0f);
    auto state = seed;

    for (int k = 0; k <= engine::nyquistBin; ++k)
    {
        // A linear congruential step that wraps modulo 2^32 in uint32_t, so a given seed always
        // gives the same ripple.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give a value in [0, 1), scaled to a ripple in [-3, 3) dB.
        const auto ripple = (double) (state >> 8) / (double) (1u << 24) * 6.0 - 3.0;
        // Octaves count from bin index plus one. Bin 0 gets only ripple, and bin 1 gets -3 dB plus
        // ripple at -3 dB per octave. Multiplying by frames makes it a sum of that many frames.
        sum[(size_t) k] = (float) (frames * std::pow (10.0, (decibelsPerOctave * std::log2 (k + 1.0) + ripple) / 20.0));
    }

    // Bins 1 to nyquistBin - 1 are copied to their mirror positions; bin 0 and the Nyquist bin
    // have no mirror.
    for (int k = 1; k < engine::nyquistBin; ++k)
        sum[(size_t) (engine::frameSize - k)] = sum[(size_t) k];

    return sum;
}
} // namespace

int main()
{
    const auto target = recordedSum (-3.0, 40, 1);
    const auto source = recordedSum (-4.5, 25, 2);
    // One FFT object at the engine's order, reused for every design.
    juce::dsp::FFT irFft (engine::fftOrder);
    Fingerprint all;

    struct Recording { const char* name; int targetFrames; int sourceFrames; };
    // The spectra stay fixed and only the frame counts vary; a zero count stands for a side with
    // nothing recorded.
    const Recording recordings[] = { { "both", 40, 25 }, { "target only", 40, 0 }, { "nothing", 0, 0 } };
    struct Band { float smooth; float lowsHz; float highsHz; float amount; };
    const Band bands[] = { { 0.0f, 0.0f, 24000.0f, 1.0f }, { 0.5f, 120.0f, 9000.0f, 0.8f }, { 1.0f, 500.0f, 2000.0f, 0.3f } };

    for (const auto& recording : recordings)
    {
        for (const auto& band : bands)
        {
            for (const auto sampleRate : { 44100, 48000, 88200, 96000 })
            {
                CorrectionCurveInputs inputs;
                inputs.targetSum = target.data();
                inputs.sourceSum = source.data();
                inputs.targetBlockCount = recording.targetFrames;
                inputs.sourceBlockCount = recording.sourceFrames;
                inputs.smoothAmount = band.smooth;
                inputs.lowsHz = band.lowsHz;
                inputs.highsHz = band.highsHz;
                inputs.amount = band.amount;
                inputs.sampleRate = sampleRate;

                std::vector<float> curve ((size_t) engine::frameSize);
                computeCorrectionCurve (inputs, curve.data());
                Fingerprint one;
                one.addFloats (curve.data(), curve.size());
                // Counts the designs, out of the 32 tried, that returned samples.
                int designed = 0;

                for (const auto irSampleRate : { 44100, 48000, 88200, 96000 })
                {
                    for (const auto irLength : { 1024, 2048, 4096, 8192 })
                    {
                        for (const auto normalize : { false, true })
                        {
                            const ImpulseResponseSettings settings { sampleRate, irSampleRate, irLength, normalize };
                            const auto design = designImpulseResponse (curve.data(), settings, irFft);
                            one.addFloats (design.samples.data(), design.samples.size());
                            one.addFloats (&design.peak, 1);
                            designed += design.samples.empty() ? 0 : 1;
                        }
                    }
                }

                std::printf ("%-11s smooth %.1f band %5.0f-%5.0f Hz amount %.1f at %5d Hz: %3d designs  %016llx\n",
                             recording.name, (double) band.smooth, (double) band.lowsHz, (double) band.highsHz,
                             (double) band.amount, sampleRate, designed, (unsigned long long) one.hash);
                // Folding in each line's hash in loop order makes the final hash depend on every
                // line and on their order.
                all.addBytes (&one.hash, sizeof (one.hash));
            }
        }
    }

    std::printf ("all: %016llx\n", (unsigned long long) all.hash);
    return 0;
}
