#include "engine/fftconvolver/SpectrumProduct.h"

#include "engine/fftconvolver/Float4.h"

namespace fftconvolver
{
// Eight bins at a time, summed in registers over all partitions: the sums never
// go to memory in between, and two independent chains per part hide the
// latency of the additions.
void sumOfProducts (const float* inputRing, size_t newestSlot, const float* partitions, size_t count,
                    size_t bins, float* sumRe, float* sumIm, size_t begin, size_t end)
{
    const auto stride = 2 * bins;

    for (auto k = begin; k < end; k += 8)
    {
        auto re0 = splat4 (0.0f), im0 = re0, re1 = re0, im1 = re0;
        float zeroBin = 0.0f, middleBin = 0.0f;
        auto slot = newestSlot;

        for (size_t q = 0; q < count; ++q)
        {
            const auto* x = inputRing + stride * slot + k;
            const auto* h = partitions + stride * q + k;
            const auto xr0 = load4 (x), xi0 = load4 (x + bins), xr1 = load4 (x + 4), xi1 = load4 (x + bins + 4);
            const auto hr0 = load4 (h), hi0 = load4 (h + bins), hr1 = load4 (h + 4), hi1 = load4 (h + bins + 4);
            re0 += xr0 * hr0 - xi0 * hi0;
            im0 += xr0 * hi0 + xi0 * hr0;
            re1 += xr1 * hr1 - xi1 * hi1;
            im1 += xr1 * hi1 + xi1 * hr1;

            if (k == 0)
            {
                zeroBin += x[0] * h[0];
                middleBin += x[bins] * h[bins];
            }

            slot = slot == 0 ? count - 1 : slot - 1;
        }

        store4 (sumRe + k, re0);
        store4 (sumIm + k, im0);
        store4 (sumRe + k + 4, re1);
        store4 (sumIm + k + 4, im1);

        if (k == 0)
        {
            sumRe[0] = zeroBin;
            sumIm[0] = middleBin;
        }
    }
}
} // namespace fftconvolver
