#include "engine/fftconvolver/DirectConvolver.h"

#include "engine/fftconvolver/Float4.h"

#include <algorithm>

namespace fftconvolver
{
namespace
{
// How many new inputs the history takes between two moves of its tail to the
// front, as a multiple of the window: the move costs a window's worth of copying.
constexpr size_t historyWindows = 4;

float dotProduct (const float* a, const float* b, size_t count)
{
    auto s0 = splat4 (0.0f), s1 = s0, s2 = s0, s3 = s0;

    for (size_t i = 0; i < count; i += 16)
    {
        s0 += load4 (a + i) * load4 (b + i);
        s1 += load4 (a + i + 4) * load4 (b + i + 4);
        s2 += load4 (a + i + 8) * load4 (b + i + 8);
        s3 += load4 (a + i + 12) * load4 (b + i + 12);
    }

    return sumLanes ((s0 + s1) + (s2 + s3));
}
} // namespace

void DirectConvolver::init (const float* taps, size_t count)
{
    const auto window = (count + tapGroup - 1) / tapGroup * tapGroup;
    reversedTaps.assign (window, 0.0f);
    std::reverse_copy (taps, taps + count, reversedTaps.end() - (std::ptrdiff_t) count);

    history.assign (window * historyWindows, 0.0f);
    nextInput = window;
}

void DirectConvolver::process (const float* input, float* output, size_t length)
{
    const auto window = reversedTaps.size();

    if (window == 0)
    {
        std::fill (output, output + length, 0.0f);
        return;
    }

    for (size_t i = 0; i < length; ++i)
    {
        if (nextInput == history.size())
        {
            std::copy (history.end() - (std::ptrdiff_t) window, history.end(), history.begin());
            nextInput = window;
        }

        history[nextInput++] = input[i];
        output[i] = dotProduct (reversedTaps.data(), history.data() + nextInput - window, window);
    }
}
} // namespace fftconvolver
