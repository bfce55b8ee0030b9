#include "engine/fftconvolver/SpectrumProduct.h"

#include "engine/fftconvolver/Float4.h"

namespace fftconvolver
{
namespace
{
template <bool accumulate>
void productOfSpectra (const float* xRe, const float* xIm, const float* hRe, const float* hIm,
                       float* sumRe, float* sumIm, size_t begin, size_t end)
{
    const auto firstRe = accumulate ? sumRe[0] : 0.0f;
    const auto firstIm = accumulate ? sumIm[0] : 0.0f;

    for (auto k = begin; k < end; k += 4)
    {
        const auto xr = load4 (xRe + k), xi = load4 (xIm + k);
        const auto hr = load4 (hRe + k), hi = load4 (hIm + k);
        auto pr = xr * hr - xi * hi;
        auto pi = xr * hi + xi * hr;

        if (accumulate)
        {
            pr += load4 (sumRe + k);
            pi += load4 (sumIm + k);
        }

        store4 (sumRe + k, pr);
        store4 (sumIm + k, pi);
    }

    if (begin == 0 && end > 0)
    {
        sumRe[0] = firstRe + xRe[0] * hRe[0];
        sumIm[0] = firstIm + xIm[0] * hIm[0];
    }
}
} // namespace

void multiplySpectra (const float* xRe, const float* xIm, const float* hRe, const float* hIm,
                      float* sumRe, float* sumIm, size_t begin, size_t end)
{
    productOfSpectra<false> (xRe, xIm, hRe, hIm, sumRe, sumIm, begin, end);
}

void multiplyAddSpectra (const float* xRe, const float* xIm, const float* hRe, const float* hIm,
                         float* sumRe, float* sumIm, size_t begin, size_t end)
{
    productOfSpectra<true> (xRe, xIm, hRe, hIm, sumRe, sumIm, begin, end);
}
} // namespace fftconvolver
