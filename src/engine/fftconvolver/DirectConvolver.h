#pragma once

#include "engine/fftconvolver/Kernels.h"

#include <cstddef>
#include <vector>

namespace fftconvolver
{
// Time-domain convolution with a short impulse response. No latency and no block
// structure: each output sample gets the same bits however the input is split
// into calls. FFTConvolver uses it for the head of the response, which no block
// transform can deliver in time.
class DirectConvolver
{
public:
    // Allocates; the taps are copied. A count of 0 gives silence.
    void init (const float* taps, size_t count, const Kernels& kernels);

    // Writes output[i] for i in [0, length); the input may be the output array.
    void process (const float* input, float* output, size_t length);

private:
    const Kernels* kernels = nullptr;
    size_t taps = 0;                    // rounded up to a multiple of four with zero taps
    std::vector<float> splatTaps;       // each tap four times, for one SIMD load
    std::vector<float> history;         // past inputs, oldest first, with maximumDirectGroup slots spare at the end
    size_t nextInput = 0;               // where the next input sample goes in history
};

// The portable kernel of Kernels::convolveDirect. Outputs are computed eight at
// a time, two SIMD registers side by side, each lane summing its own taps in the
// same order: a short final group computes lanes it does not store, and changes
// no other lane's bits.
void convolveDirect (const float* splatTaps, size_t taps, const float* newest, float* output, size_t count);
} // namespace fftconvolver
