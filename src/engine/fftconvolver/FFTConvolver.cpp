#include "engine/fftconvolver/FFTConvolver.h"

#include <cmath>

namespace fftconvolver
{
namespace
{
constexpr float silenceThreshold = 1e-6f;
}

bool FFTConvolver::init (size_t blockSize, const float* impulseResponse, size_t impulseResponseLength)
{
    ir.clear();
    history.clear();
    historyPos = 0;

    if (blockSize == 0)
        return false;

    while (impulseResponseLength > 0 && std::abs (impulseResponse[impulseResponseLength - 1]) < silenceThreshold)
        --impulseResponseLength;

    ir.assign (impulseResponse, impulseResponse + impulseResponseLength);
    history.assign (ir.size(), 0.0f);
    return true;
}

// Direct form for now: exact, but costs irLength multiplies per sample.
void FFTConvolver::process (const float* input, float* output, size_t length)
{
    const auto taps = ir.size();

    for (size_t n = 0; n < length; ++n)
    {
        if (taps == 0)
        {
            output[n] = 0.0f;
            continue;
        }

        history[historyPos] = input[n];
        float sum = 0.0f;
        auto pos = historyPos;

        for (size_t k = 0; k < taps; ++k)
        {
            sum += ir[k] * history[pos];
            pos = pos == 0 ? taps - 1 : pos - 1;
        }

        output[n] = sum;
        historyPos = historyPos + 1 == taps ? 0 : historyPos + 1;
    }
}
} // namespace fftconvolver
