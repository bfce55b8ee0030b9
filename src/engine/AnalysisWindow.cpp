#include "engine/AnalysisWindow.h"

#include <cmath>

// The spectra are compared bit for bit, so every build must give the same
// window. The arguments are formed in double and rounded to float, and each
// cosine of that float is the exactly rounded single-precision value: taken in
// double and rounded to float. A cosf call would not do: GCC folds it at compile
// time exactly rounded, while other compilers call their library's cosf, which
// is off by one ulp for some arguments. No cosine here lies near enough to a
// float rounding boundary for a double's last bits to matter (tested). The
// weighted sum is formed in double and rounded once.
const std::array<float, engine::frameSize>& analysisWindow()
{
    static const auto window = []
    {
        std::array<float, engine::frameSize> w {};

        for (int i = 0; i < engine::frameSize; ++i)
        {
            const auto a1 = (float) ((double) i * 6.283185307179586 / 8191.0);
            const auto a2 = (float) ((double) i * 12.566370614359172 / 8191.0);
            const auto c1 = (float) std::cos ((double) a1);
            const auto c2 = (float) std::cos ((double) a2);
            w[(size_t) i] = (float) (0.54 - 0.46 * (double) c1 + 0.08 * (double) c2);
        }

        return w;
    }();

    return window;
}
