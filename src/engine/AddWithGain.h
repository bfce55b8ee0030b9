#pragma once

// destination[i] += source[i] * gain, in increasing order of i. The product is
// rounded to float before the addition: the build never fuses the two.
inline void addWithGain (float* destination, const float* source, float gain, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        destination[i] = destination[i] + source[i] * gain;
}
