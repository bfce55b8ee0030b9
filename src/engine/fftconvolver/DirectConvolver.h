#pragma once

#include <cstddef>
#include <vector>

namespace fftconvolver
{
// Time-domain convolution with a short impulse response: every output sample is
// one dot product of the taps with the newest inputs. No latency and no block
// structure, so each output sample gets the same bits however the input is
// split into calls. FFTConvolver uses it for the head of the response, which no
// block transform can deliver in time.
class DirectConvolver
{
public:
    // Allocates; the taps are copied. A count of 0 gives silence.
    void init (const float* taps, size_t count);

    // Writes output[i] for i in [0, length); the input may be the output array.
    void process (const float* input, float* output, size_t length);

private:
    // The dot product runs over groups of 16 taps with four partial sums.
    static constexpr size_t tapGroup = 16;

    std::vector<float> reversedTaps;    // the taps, newest-input tap last, zero-padded in front to a multiple of tapGroup
    std::vector<float> history;         // past inputs; the window of a sample ends at the sample
    size_t nextInput = 0;               // where the next input sample goes in history
};
} // namespace fftconvolver
