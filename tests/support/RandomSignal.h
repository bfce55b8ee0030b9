#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace testsupport
{
// Uniform white noise in [-1, 1), the same for the same seed.
inline std::vector<float> randomSignal (size_t length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> x (length);

    for (auto& v : x)
        v = uniform (rng);

    return x;
}
} // namespace testsupport
