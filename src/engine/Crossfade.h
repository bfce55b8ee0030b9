#pragma once

// One stretch of a linear crossfade from one signal to another: sample i is fade
// step position + i of length, with the weight (step + 1) / length on `to`.
// Written as from + weight * (to - from), so where both signals agree the result
// is that value exactly, and otherwise it lies between them.
inline void crossfade (float* out, const float* from, const float* to, int count, int position, int length) noexcept
{
    const auto step = 1.0f / (float) length;

    for (int i = 0; i < count; ++i)
    {
        const auto weight = (float) (position + i + 1) * step;
        out[i] = from[i] + weight * (to[i] - from[i]);
    }
}
