#include "engine/fftconvolver/DirectConvolver.h"

#include "engine/fftconvolver/Float4.h"

#include <algorithm>

namespace fftconvolver
{
namespace
{
// How many new inputs the history takes between two moves of its tail to the
// front, in multiples of the taps: each move copies the taps' worth of inputs.
constexpr size_t historyLengths = 4;
} // namespace

void DirectConvolver::init (const float* tapValues, size_t count)
{
    taps = (count + 3) / 4 * 4;
    splatTaps.assign (4 * taps, 0.0f);

    for (size_t k = 0; k < count; ++k)
        std::fill_n (splatTaps.begin() + (std::ptrdiff_t) (4 * k), 4, tapValues[k]);

    history.assign (taps * historyLengths + outputGroup, 0.0f);
    nextInput = taps;
}

void DirectConvolver::process (const float* input, float* output, size_t length)
{
    if (taps == 0)
    {
        std::fill (output, output + length, 0.0f);
        return;
    }

    for (size_t done = 0; done < length;)
    {
        if (nextInput + outputGroup > history.size())
        {
            std::copy (history.begin() + (std::ptrdiff_t) (nextInput - taps), history.begin() + (std::ptrdiff_t) nextInput, history.begin());
            nextInput = taps;
        }

        // Element by element: a library copy call costs more than these few samples.
        const auto count = std::min (outputGroup, length - done);

        for (size_t i = 0; i < count; ++i)
            history[nextInput + i] = input[done + i];

        computeGroup (history.data() + nextInput, output + done, count);
        nextInput += count;
        done += count;
    }
}

// output[j] = sum over k of tap k times newest[j - k], four partial sums by k mod 4.
void DirectConvolver::computeGroup (const float* newest, float* output, size_t count) const
{
    auto lo0 = splat4 (0.0f), lo1 = lo0, lo2 = lo0, lo3 = lo0;
    auto hi0 = lo0, hi1 = lo0, hi2 = lo0, hi3 = lo0;
    const auto* tap = splatTaps.data();

    for (size_t k = 0; k < taps; k += 4, tap += 16)
    {
        const auto* x = newest - k;
        const auto t0 = load4 (tap), t1 = load4 (tap + 4), t2 = load4 (tap + 8), t3 = load4 (tap + 12);
        lo0 += t0 * load4 (x);          hi0 += t0 * load4 (x + 4);
        lo1 += t1 * load4 (x - 1);      hi1 += t1 * load4 (x + 3);
        lo2 += t2 * load4 (x - 2);      hi2 += t2 * load4 (x + 2);
        lo3 += t3 * load4 (x - 3);      hi3 += t3 * load4 (x + 1);
    }

    float sums[outputGroup];
    store4 (sums, (lo0 + lo1) + (lo2 + lo3));
    store4 (sums + 4, (hi0 + hi1) + (hi2 + hi3));

    for (size_t i = 0; i < count; ++i)
        output[i] = sums[i];
}
} // namespace fftconvolver
