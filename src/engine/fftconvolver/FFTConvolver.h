#pragma once

#include <cstddef>
#include <vector>

namespace fftconvolver
{
// Zero-latency convolution of a stream with an impulse response.
//
// After `init`, `process` writes the plain linear convolution of all input given
// since `init` with the impulse response: no added latency, unit gain, the same
// result for any split of the input into calls. The impulse response is copied;
// trailing samples below 1e-6 in magnitude are dropped. `process` neither
// allocates nor locks.
class FFTConvolver
{
public:
    FFTConvolver() = default;

    // Returns false only for a block size of 0.
    bool init (size_t blockSize, const float* impulseResponse, size_t impulseResponseLength);

    void process (const float* input, float* output, size_t length);

private:
    std::vector<float> ir;
    std::vector<float> history;   // the last ir.size() - 1 inputs, oldest first, circular
    size_t historyPos = 0;
};
} // namespace fftconvolver
