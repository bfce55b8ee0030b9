// The AVX2 and FMA kernels of the direct head and the spectrum products, and the
// AVX2 table (the FFT's kernels are in Avx2FFT.cpp). These files alone are
// compiled for AVX2 and FMA (src/CMakeLists.txt), and their code runs only after
// avx2Kernels() has found both on the processor. Everything here sits in
// namespaces of its own and uses nothing inline from another header but the
// intrinsics: a copy compiled here with AVX2 instructions could otherwise stand
// in for the one that code on any processor calls.
#include "engine/fftconvolver/Avx2FFT.h"
#include "engine/fftconvolver/Avx2Kernels.h"
#include "engine/fftconvolver/SpectrumProduct.h"

#if defined(__AVX2__) && (defined(__FMA__) || defined(_MSC_VER))

#include <cstddef>
#include <immintrin.h>

namespace fftconvolver::avx2
{
namespace
{
constexpr size_t lanes = 8;

// Sixteen outputs at a time, each lane summing its taps in four chains by k mod 4
// and joining them as (0 + 1) + (2 + 3), whatever group it falls in: a short
// final group computes lanes it does not store, and changes no other lane's bits.
void convolveDirect (const float* splatTaps, size_t taps, const float* newest, float* output, size_t count)
{
    static_assert (2 * lanes == maximumDirectGroup);

    for (size_t first = 0; first < count; first += maximumDirectGroup)
    {
        auto lo0 = _mm256_setzero_ps(), lo1 = lo0, lo2 = lo0, lo3 = lo0;
        auto hi0 = lo0, hi1 = lo0, hi2 = lo0, hi3 = lo0;
        const auto* tap = splatTaps;

        for (size_t k = 0; k < taps; k += 4, tap += 16)
        {
            const auto* x = newest + first - k;
            const auto t0 = _mm256_broadcast_ss (tap), t1 = _mm256_broadcast_ss (tap + 4);
            const auto t2 = _mm256_broadcast_ss (tap + 8), t3 = _mm256_broadcast_ss (tap + 12);
            lo0 = _mm256_fmadd_ps (t0, _mm256_loadu_ps (x), lo0);        hi0 = _mm256_fmadd_ps (t0, _mm256_loadu_ps (x + 8), hi0);
            lo1 = _mm256_fmadd_ps (t1, _mm256_loadu_ps (x - 1), lo1);    hi1 = _mm256_fmadd_ps (t1, _mm256_loadu_ps (x + 7), hi1);
            lo2 = _mm256_fmadd_ps (t2, _mm256_loadu_ps (x - 2), lo2);    hi2 = _mm256_fmadd_ps (t2, _mm256_loadu_ps (x + 6), hi2);
            lo3 = _mm256_fmadd_ps (t3, _mm256_loadu_ps (x - 3), lo3);    hi3 = _mm256_fmadd_ps (t3, _mm256_loadu_ps (x + 5), hi3);
        }

        const auto lo = _mm256_add_ps (_mm256_add_ps (lo0, lo1), _mm256_add_ps (lo2, lo3));
        const auto hi = _mm256_add_ps (_mm256_add_ps (hi0, hi1), _mm256_add_ps (hi2, hi3));

        if (count - first >= maximumDirectGroup)
        {
            _mm256_storeu_ps (output + first, lo);
            _mm256_storeu_ps (output + first + lanes, hi);
            continue;
        }

        float sums[maximumDirectGroup];
        _mm256_storeu_ps (sums, lo);
        _mm256_storeu_ps (sums + lanes, hi);

        for (auto i = first; i < count; ++i)
            output[i] = sums[i - first];
    }
}

// Sixteen bins at a time, summed in registers over all partitions. The four
// real products of each complex one go to chains of their own, eight chains in
// all, enough to keep both FMA units busy through their latency.
void sumOfProducts (const float* inputRing, size_t newestSlot, const float* partitions, size_t count,
                    size_t bins, float* sumRe, float* sumIm, size_t begin, size_t end)
{
    static_assert (2 * lanes == spectrumProductGranule);
    const auto stride = 2 * bins;

    for (auto k = begin; k < end; k += spectrumProductGranule)
    {
        auto rr0 = _mm256_setzero_ps(), ii0 = rr0, ri0 = rr0, ir0 = rr0;
        auto rr1 = rr0, ii1 = rr0, ri1 = rr0, ir1 = rr0;
        auto slot = newestSlot;

        for (size_t q = 0; q < count; ++q)
        {
            const auto* x = inputRing + stride * slot + k;
            const auto* h = partitions + stride * q + k;
            const auto xr0 = _mm256_loadu_ps (x), xr1 = _mm256_loadu_ps (x + lanes);
            const auto xi0 = _mm256_loadu_ps (x + bins), xi1 = _mm256_loadu_ps (x + bins + lanes);
            const auto hr0 = _mm256_loadu_ps (h), hr1 = _mm256_loadu_ps (h + lanes);
            const auto hi0 = _mm256_loadu_ps (h + bins), hi1 = _mm256_loadu_ps (h + bins + lanes);
            rr0 = _mm256_fmadd_ps (xr0, hr0, rr0);     rr1 = _mm256_fmadd_ps (xr1, hr1, rr1);
            ii0 = _mm256_fmadd_ps (xi0, hi0, ii0);     ii1 = _mm256_fmadd_ps (xi1, hi1, ii1);
            ri0 = _mm256_fmadd_ps (xr0, hi0, ri0);     ri1 = _mm256_fmadd_ps (xr1, hi1, ri1);
            ir0 = _mm256_fmadd_ps (xi0, hr0, ir0);     ir1 = _mm256_fmadd_ps (xi1, hr1, ir1);
            slot = slot == 0 ? count - 1 : slot - 1;
        }

        _mm256_storeu_ps (sumRe + k, _mm256_sub_ps (rr0, ii0));
        _mm256_storeu_ps (sumIm + k, _mm256_add_ps (ri0, ir0));
        _mm256_storeu_ps (sumRe + k + lanes, _mm256_sub_ps (rr1, ii1));
        _mm256_storeu_ps (sumIm + k + lanes, _mm256_add_ps (ri1, ir1));
    }

    if (begin > 0)
        return;

    // Bin 0 holds the two real bins, 0 and the middle one.
    float zeroBin = 0.0f, middleBin = 0.0f;
    auto slot = newestSlot;

    for (size_t q = 0; q < count; ++q)
    {
        const auto* x = inputRing + stride * slot;
        const auto* h = partitions + stride * q;
        zeroBin += x[0] * h[0];
        middleBin += x[bins] * h[bins];
        slot = slot == 0 ? count - 1 : slot - 1;
    }

    sumRe[0] = zeroBin;
    sumIm[0] = middleBin;
}

constexpr Kernels table
{
    "AVX2",
    convolveDirect,
    sumOfProducts,
    radix2Pass,
    radix4Pass,
    lastPass,
    lastTwoPasses,
    convertGroups,
    // Measured like the portable table's, on the same core and scale. The
    // product runs at 0.4 with its spectra in the first-level cache and 0.6
    // beyond it; 0.5 keeps each length's plan within a few per cent of the
    // fastest layout measured.
    {
        0.4,        // pack (the portable code)
        0.8,        // radix2
        2.1,        // radix4
        7.6,        // lastPass
        12.3,       // lastTwoPasses
        5.0,        // spectrum
        0.5,        // multiply
        0.5,        // addOutput (the portable code)
    },
};
} // namespace
} // namespace fftconvolver::avx2

const fftconvolver::Kernels* const fftconvolver::avx2KernelTable = &fftconvolver::avx2::table;

#else

const fftconvolver::Kernels* const fftconvolver::avx2KernelTable = nullptr;

#endif
