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

constexpr size_t portableGroup = 8;
static_assert (portableGroup <= maximumDirectGroup);
} // namespace

void DirectConvolver::init (const float* tapValues, size_t count, const Kernels& kernelTable)
{
    kernels = &kernelTable;
    taps = (count + 3) / 4 * 4;
    splatTaps.assign (4 * taps, 0.0f);

    for (size_t k = 0; k < count; ++k)
        std::fill_n (splatTaps.begin() + (std::ptrdiff_t) (4 * k), 4, tapValues[k]);

    history.assign (taps * historyLengths + maximumDirectGroup, 0.0f);
    nextInput = taps;
}

void DirectConvolver::process (const float* input, float* output, size_t length)
{
    if (taps == 0)
    {
        std::fill (output, output + length, 0.0f);
        return;
    }

    const auto room = history.size() - maximumDirectGroup;

    for (size_t done = 0; done < length;)
    {
        if (nextInput == room)
        {
            std::copy (history.begin() + (std::ptrdiff_t) (nextInput - taps), history.begin() + (std::ptrdiff_t) nextInput, history.begin());
            nextInput = taps;
        }

        const auto count = std::min (room - nextInput, length - done);
        std::copy (input + done, input + done + count, history.begin() + (std::ptrdiff_t) nextInput);
        kernels->convolveDirect (splatTaps.data(), taps, history.data() + nextInput, output + done, count);
        nextInput += count;
        done += count;
    }
}

// output[j] = sum over k of tap k times newest[j - k], four partial sums by k mod 4.
void convolveDirect (const float* splatTaps, size_t taps, const float* newest, float* output, size_t count)
{
    for (size_t first = 0; first < count; first += portableGroup)
    {
        auto lo0 = splat4 (0.0f), lo1 = lo0, lo2 = lo0, lo3 = lo0;
        auto hi0 = lo0, hi1 = lo0, hi2 = lo0, hi3 = lo0;
        const auto* tap = splatTaps;

        for (size_t k = 0; k < taps; k += 4, tap += 16)
        {
            const auto* x = newest + first - k;
            const auto t0 = load4 (tap), t1 = load4 (tap + 4), t2 = load4 (tap + 8), t3 = load4 (tap + 12);
            lo0 += t0 * load4 (x);          hi0 += t0 * load4 (x + 4);
            lo1 += t1 * load4 (x - 1);      hi1 += t1 * load4 (x + 3);
            lo2 += t2 * load4 (x - 2);      hi2 += t2 * load4 (x + 2);
            lo3 += t3 * load4 (x - 3);      hi3 += t3 * load4 (x + 1);
        }

        const auto lo = (lo0 + lo1) + (lo2 + lo3), hi = (hi0 + hi1) + (hi2 + hi3);

        if (count - first >= portableGroup)
        {
            store4 (output + first, lo);
            store4 (output + first + 4, hi);
            continue;
        }

        // Element by element: a library copy call costs more than these few samples.
        float sums[portableGroup];
        store4 (sums, lo);
        store4 (sums + 4, hi);

        for (auto i = first; i < count; ++i)
            output[i] = sums[i - first];
    }
}
} // namespace fftconvolver
