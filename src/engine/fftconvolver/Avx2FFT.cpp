// The AVX2 and FMA versions of the FFT passes and of the spectrum conversion's
// mirrored groups (FFTPasses.h and RealFFT.h say what each does), for the AVX2
// kernel table. Compiled for AVX2 and FMA like
// Avx2Kernels.cpp, and under the same rules: helpers in an anonymous namespace,
// nothing inline from another header but the intrinsics.
#include "engine/fftconvolver/Avx2FFT.h"
#include "engine/fftconvolver/FFTPasses.h"
#include "engine/fftconvolver/ForceInline.h"

#if defined(__AVX2__) && (defined(__FMA__) || defined(_MSC_VER))

#include <cstddef>
#include <immintrin.h>

namespace fftconvolver::avx2
{
namespace
{
// Eight butterflies at a time: a vector holds two runs of four, the upper
// `apart` floats after the lower. Runs of a pass whose span is at least eight
// lie side by side (apart 4); for span 4 the upper run comes from the next group
// (apart 4 span); a run left without a partner is paired with itself (apart 0):
// both halves compute the same values and store them twice.

constexpr std::ptrdiff_t sideBySide = 4;

// `apart` as a type, so that each pairing compiles to its own loop body.
template <std::ptrdiff_t apart>
struct Apart
{
    static constexpr std::ptrdiff_t value = apart;
};

template <std::ptrdiff_t apart>
__m256 loadRuns (const float* p)
{
    if constexpr (apart == sideBySide)
        return _mm256_loadu_ps (p);
    else
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (p)), _mm_loadu_ps (p + apart), 1);
}

template <std::ptrdiff_t apart>
void storeRuns (float* p, __m256 v)
{
    if constexpr (apart == sideBySide)
    {
        _mm256_storeu_ps (p, v);
    }
    else
    {
        _mm_storeu_ps (p, _mm256_castps256_ps128 (v));
        _mm_storeu_ps (p + apart, _mm256_extractf128_ps (v, 1));
    }
}

// (r, i) times (wr, wi), or times its conjugate.
template <bool conjugate>
void rotate (__m256& r, __m256& i, __m256 wr, __m256 wi)
{
    const auto re = conjugate ? _mm256_fmadd_ps (r, wr, _mm256_mul_ps (i, wi)) : _mm256_fmsub_ps (r, wr, _mm256_mul_ps (i, wi));
    i = conjugate ? _mm256_fmsub_ps (i, wr, _mm256_mul_ps (r, wi)) : _mm256_fmadd_ps (r, wi, _mm256_mul_ps (i, wr));
    r = re;
}

// The twiddles of a pass for butterflies j ... j + 3 and those `apart` further
// on: `powers` arrays of span each, one after the other.
template <size_t powers>
struct Twiddles
{
    __m256 re[powers], im[powers];

    template <std::ptrdiff_t apart>
    static Twiddles load (const float* wRe, const float* wIm, size_t span, size_t j)
    {
        Twiddles w;

        for (size_t p = 0; p < powers; ++p)
        {
            w.re[p] = loadRuns<apart> (wRe + p * span + j);
            w.im[p] = loadRuns<apart> (wIm + p * span + j);
        }

        return w;
    }
};

// The butterflies of two runs whose first points are at `first` and first + apart.
template <bool inverse, std::ptrdiff_t apart>
FFTCONVOLVER_FORCE_INLINE void radix2Butterflies (float* re, float* im, size_t span, size_t first, const Twiddles<1>& w)
{
    auto* r0 = re + first, *m0 = im + first;
    auto* r1 = r0 + span, *m1 = m0 + span;
    auto ar = loadRuns<apart> (r0), ai = loadRuns<apart> (m0);
    auto br = loadRuns<apart> (r1), bi = loadRuns<apart> (m1);

    if (! inverse)
    {
        auto dr = _mm256_sub_ps (ar, br), di = _mm256_sub_ps (ai, bi);
        ar = _mm256_add_ps (ar, br);
        ai = _mm256_add_ps (ai, bi);
        rotate<false> (dr, di, w.re[0], w.im[0]);
        br = dr;
        bi = di;
    }
    else
    {
        rotate<true> (br, bi, w.re[0], w.im[0]);
        const auto tr = br, ti = bi;
        br = _mm256_sub_ps (ar, tr);
        bi = _mm256_sub_ps (ai, ti);
        ar = _mm256_add_ps (ar, tr);
        ai = _mm256_add_ps (ai, ti);
    }

    storeRuns<apart> (r0, ar);  storeRuns<apart> (m0, ai);
    storeRuns<apart> (r1, br);  storeRuns<apart> (m1, bi);
}

// Four complex vectors: the inputs of radix-4 butterflies, or the four rows of
// blocks of lastPassPoints.
struct Quad
{
    __m256 r[4], m[4];
};

template <std::ptrdiff_t apart>
FFTCONVOLVER_FORCE_INLINE Quad loadQuad (const float* re, const float* im, size_t first, size_t stride)
{
    Quad x;

    for (size_t n = 0; n < 4; ++n)
    {
        x.r[n] = loadRuns<apart> (re + first + n * stride);
        x.m[n] = loadRuns<apart> (im + first + n * stride);
    }

    return x;
}

template <std::ptrdiff_t apart>
FFTCONVOLVER_FORCE_INLINE void storeQuad (float* re, float* im, size_t first, size_t stride, const Quad& x)
{
    for (size_t n = 0; n < 4; ++n)
    {
        storeRuns<apart> (re + first + n * stride, x.r[n]);
        storeRuns<apart> (im + first + n * stride, x.m[n]);
    }
}

template <bool inverse>
FFTCONVOLVER_FORCE_INLINE void radix4Butterflies (Quad& x, const Twiddles<3>& w)
{
    auto& [r0, r1, r2, r3] = x.r;
    auto& [m0, m1, m2, m3] = x.m;

    if (! inverse)
    {
        const auto sr = _mm256_add_ps (r0, r2), si = _mm256_add_ps (m0, m2);
        const auto ur = _mm256_sub_ps (r0, r2), ui = _mm256_sub_ps (m0, m2);
        const auto tr = _mm256_add_ps (r1, r3), ti = _mm256_add_ps (m1, m3);
        const auto vr = _mm256_sub_ps (r1, r3), vi = _mm256_sub_ps (m1, m3);

        // -i v is (vi, -vr).
        r0 = _mm256_add_ps (sr, tr);  m0 = _mm256_add_ps (si, ti);
        r1 = _mm256_sub_ps (sr, tr);  m1 = _mm256_sub_ps (si, ti);
        r2 = _mm256_add_ps (ur, vi);  m2 = _mm256_sub_ps (ui, vr);
        r3 = _mm256_sub_ps (ur, vi);  m3 = _mm256_add_ps (ui, vr);
        rotate<false> (r1, m1, w.re[1], w.im[1]);
        rotate<false> (r2, m2, w.re[0], w.im[0]);
        rotate<false> (r3, m3, w.re[2], w.im[2]);
        return;
    }

    rotate<true> (r1, m1, w.re[1], w.im[1]);
    rotate<true> (r2, m2, w.re[0], w.im[0]);
    rotate<true> (r3, m3, w.re[2], w.im[2]);
    const auto sr = _mm256_add_ps (r0, r1), si = _mm256_add_ps (m0, m1);
    const auto tr = _mm256_sub_ps (r0, r1), ti = _mm256_sub_ps (m0, m1);

    // v = i (y2 - y3), and i (a, b) is (-b, a).
    const auto ur = _mm256_add_ps (r2, r3), ui = _mm256_add_ps (m2, m3);
    const auto vr = _mm256_sub_ps (m3, m2), vi = _mm256_sub_ps (r2, r3);
    r0 = _mm256_add_ps (sr, ur);  m0 = _mm256_add_ps (si, ui);
    r2 = _mm256_sub_ps (sr, ur);  m2 = _mm256_sub_ps (si, ui);
    r1 = _mm256_add_ps (tr, vr);  m1 = _mm256_add_ps (ti, vi);
    r3 = _mm256_sub_ps (tr, vr);  m3 = _mm256_sub_ps (ti, vi);
}

// A radix-2 or radix-4 pass (the butterflies take radix - 1 twiddle powers).
// Groups of radix span points; butterfly j of a group starts at its first point
// plus j, and unit u is butterfly u mod span of group u / span.
template <size_t radix, bool inverse>
void runPass (float* re, float* im, size_t span, const float* wRe, const float* wIm, size_t begin, size_t end)
{
    using W = Twiddles<radix - 1>;

    auto butterflies = [=] (auto apart, size_t first, const W& w)
    {
        constexpr auto runsApart = decltype (apart)::value;

        if constexpr (radix == 2)
        {
            radix2Butterflies<inverse, runsApart> (re, im, span, first, w);
        }
        else
        {
            auto x = loadQuad<runsApart> (re, im, first, span);
            radix4Butterflies<inverse> (x, w);
            storeQuad<runsApart> (re, im, first, span, x);
        }
    };

    using Lone = Apart<0>;

    if (span == 4)
    {
        // Each group is one run, with the same twiddles as every other.
        using NextGroup = Apart<(std::ptrdiff_t) radix * 4>;
        const auto w = W::template load<0> (wRe, wIm, span, 0);
        auto unit = begin;

        for (; unit + 8 <= end; unit += 8)
            butterflies (NextGroup(), radix * unit, w);

        if (unit < end)
            butterflies (Lone(), radix * unit, w);

        return;
    }

    using SideBySide = Apart<sideBySide>;

    for (auto unit = begin; unit < end;)
    {
        const auto j = unit & (span - 1);
        const auto first = radix * (unit - j) + j;

        if (j + 8 <= span && unit + 8 <= end)
        {
            butterflies (SideBySide(), first, W::template load<sideBySide> (wRe, wIm, span, j));
            unit += 8;
        }
        else
        {
            butterflies (Lone(), first, W::template load<0> (wRe, wIm, span, j));
            unit += 4;
        }
    }
}



// Rows become columns, within each half.
FFTCONVOLVER_FORCE_INLINE void transposeHalves (__m256& a, __m256& b, __m256& c, __m256& d)
{
    const auto ab0 = _mm256_unpacklo_ps (a, b), cd0 = _mm256_unpacklo_ps (c, d);
    const auto ab2 = _mm256_unpackhi_ps (a, b), cd2 = _mm256_unpackhi_ps (c, d);
    a = _mm256_shuffle_ps (ab0, cd0, _MM_SHUFFLE (1, 0, 1, 0));
    b = _mm256_shuffle_ps (ab0, cd0, _MM_SHUFFLE (3, 2, 3, 2));
    c = _mm256_shuffle_ps (ab2, cd2, _MM_SHUFFLE (1, 0, 1, 0));
    d = _mm256_shuffle_ps (ab2, cd2, _MM_SHUFFLE (3, 2, 3, 2));
}

constexpr size_t rowPoints = lastPassPoints / 4;

// Four 4-point DFTs per block, the rows transposed on the way in and left
// transposed on the way out; one block in each half of the vectors.
template <bool inverse>
FFTCONVOLVER_FORCE_INLINE void fourPointDfts (Quad& x)
{
    auto& [r0, r1, r2, r3] = x.r;
    auto& [i0, i1, i2, i3] = x.m;

    if (! inverse)
    {
        transposeHalves (r0, r1, r2, r3);
        transposeHalves (i0, i1, i2, i3);

        // x1 - x3 times -i is (im, -re).
        const auto ar0 = _mm256_add_ps (r0, r2), ai0 = _mm256_add_ps (i0, i2);
        const auto ar2 = _mm256_sub_ps (r0, r2), ai2 = _mm256_sub_ps (i0, i2);
        const auto ar1 = _mm256_add_ps (r1, r3), ai1 = _mm256_add_ps (i1, i3);
        const auto ar3 = _mm256_sub_ps (i1, i3), ai3 = _mm256_sub_ps (r3, r1);
        r0 = _mm256_add_ps (ar0, ar1);  i0 = _mm256_add_ps (ai0, ai1);
        r1 = _mm256_sub_ps (ar0, ar1);  i1 = _mm256_sub_ps (ai0, ai1);
        r2 = _mm256_add_ps (ar2, ar3);  i2 = _mm256_add_ps (ai2, ai3);
        r3 = _mm256_sub_ps (ar2, ar3);  i3 = _mm256_sub_ps (ai2, ai3);
        return;
    }

    const auto ar0 = _mm256_add_ps (r0, r1), ai0 = _mm256_add_ps (i0, i1);
    const auto ar1 = _mm256_sub_ps (r0, r1), ai1 = _mm256_sub_ps (i0, i1);
    const auto ar2 = _mm256_add_ps (r2, r3), ai2 = _mm256_add_ps (i2, i3);
    const auto ar3 = _mm256_sub_ps (r2, r3), ai3 = _mm256_sub_ps (i2, i3);

    // a3 times i is (-im, re).
    r0 = _mm256_add_ps (ar0, ar2);  i0 = _mm256_add_ps (ai0, ai2);
    r2 = _mm256_sub_ps (ar0, ar2);  i2 = _mm256_sub_ps (ai0, ai2);
    r1 = _mm256_sub_ps (ar1, ai3);  i1 = _mm256_add_ps (ai1, ar3);
    r3 = _mm256_add_ps (ar1, ai3);  i3 = _mm256_sub_ps (ai1, ar3);
    transposeHalves (r0, r1, r2, r3);
    transposeHalves (i0, i1, i2, i3);
}

// Blocks two at a time, one per half of the vectors; a block left over pairs
// with itself. `work` runs on each pair in registers.
template <typename Work>
void forEachBlockPair (float* re, float* im, size_t begin, size_t end, Work&& work)
{
    auto unit = begin;

    for (; unit + 2 <= end; unit += 2)
    {
        auto x = loadQuad<lastPassPoints> (re, im, unit * lastPassPoints, rowPoints);
        work (x);
        storeQuad<lastPassPoints> (re, im, unit * lastPassPoints, rowPoints, x);
    }

    if (unit < end)
    {
        auto x = loadQuad<0> (re, im, unit * lastPassPoints, rowPoints);
        work (x);
        storeQuad<0> (re, im, unit * lastPassPoints, rowPoints, x);
    }
}

// Two groups of four at any two places, one per half; (a3 a2 a1 a0) within each half.
FFTCONVOLVER_FORCE_INLINE __m256 loadGroups (const float* lower, const float* upper)
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (lower)), _mm_loadu_ps (upper), 1);
}

FFTCONVOLVER_FORCE_INLINE void storeGroups (float* lower, float* upper, __m256 v)
{
    _mm_storeu_ps (lower, _mm256_castps256_ps128 (v));
    _mm_storeu_ps (upper, _mm256_extractf128_ps (v, 1));
}

FFTCONVOLVER_FORCE_INLINE __m256 reverseHalves (__m256 v)
{
    return _mm256_permute_ps (v, _MM_SHUFFLE (0, 1, 2, 3));
}

// RealFFT's splitPair and joinPair, with fused multiply-adds.
template <bool forward>
FFTCONVOLVER_FORCE_INLINE void convertPair (__m256& ar, __m256& ai, __m256& br, __m256& bi, __m256 wr, __m256 wi)
{
    const auto er = _mm256_add_ps (ar, br), ei = _mm256_sub_ps (ai, bi);

    if (forward)
    {
        const auto orr = _mm256_add_ps (ai, bi), oi = _mm256_sub_ps (br, ar);
        const auto tr = _mm256_fmsub_ps (wr, orr, _mm256_mul_ps (wi, oi));
        const auto ti = _mm256_fmadd_ps (wr, oi, _mm256_mul_ps (wi, orr));
        const auto half = _mm256_set1_ps (0.5f);
        ar = _mm256_mul_ps (_mm256_add_ps (er, tr), half);
        ai = _mm256_mul_ps (_mm256_add_ps (ei, ti), half);
        br = _mm256_mul_ps (_mm256_sub_ps (er, tr), half);
        bi = _mm256_mul_ps (_mm256_sub_ps (ti, ei), half);
        return;
    }

    const auto dr = _mm256_sub_ps (ar, br), di = _mm256_add_ps (ai, bi);
    const auto orr = _mm256_fmadd_ps (dr, wr, _mm256_mul_ps (di, wi));
    const auto oi = _mm256_fmsub_ps (di, wr, _mm256_mul_ps (dr, wi));
    ar = _mm256_sub_ps (er, oi);
    ai = _mm256_add_ps (ei, orr);
    br = _mm256_add_ps (er, oi);
    bi = _mm256_sub_ps (orr, ei);
}

// Two mirrored groups at a time, one per half; a group left over pairs with itself.
template <bool forward>
void convertGroupPairs (const float* fromRe, const float* fromIm, float* toRe, float* toIm,
                        const MirroredGroup* groups, const float* turnRe, const float* turnIm, size_t begin, size_t end)
{
    for (auto g = begin; g < end; g += 2)
    {
        const auto [a, b] = groups[g];
        const auto [c, d] = groups[g + 1 < end ? g + 1 : g];
        auto ar = loadGroups (fromRe + a, fromRe + c), ai = loadGroups (fromIm + a, fromIm + c);
        auto br = reverseHalves (loadGroups (fromRe + b, fromRe + d));
        auto bi = reverseHalves (loadGroups (fromIm + b, fromIm + d));
        convertPair<forward> (ar, ai, br, bi, loadGroups (turnRe + a, turnRe + c), loadGroups (turnIm + a, turnIm + c));
        storeGroups (toRe + a, toRe + c, ar);
        storeGroups (toIm + a, toIm + c, ai);
        storeGroups (toRe + b, toRe + d, reverseHalves (br));
        storeGroups (toIm + b, toIm + d, reverseHalves (bi));
    }
}
} // namespace

void radix2Pass (float* re, float* im, size_t span, const float* wRe, const float* wIm, size_t begin, size_t end, bool inverse)
{
    (inverse ? runPass<2, true> : runPass<2, false>) (re, im, span, wRe, wIm, begin, end);
}

void radix4Pass (float* re, float* im, size_t span, const float* wRe, const float* wIm, size_t begin, size_t end, bool inverse)
{
    (inverse ? runPass<4, true> : runPass<4, false>) (re, im, span, wRe, wIm, begin, end);
}

void lastPass (float* re, float* im, size_t begin, size_t end, bool inverse)
{
    if (inverse)
        forEachBlockPair (re, im, begin, end, [] (Quad& x) { fourPointDfts<true> (x); });
    else
        forEachBlockPair (re, im, begin, end, [] (Quad& x) { fourPointDfts<false> (x); });
}

void lastTwoPasses (float* re, float* im, const float* wRe, const float* wIm, size_t begin, size_t end, bool inverse)
{
    // Every block takes the same twiddles.
    const auto w = Twiddles<3>::load<0> (wRe, wIm, rowPoints, 0);

    if (inverse)
    {
        forEachBlockPair (re, im, begin, end, [&w] (Quad& x)
        {
            fourPointDfts<true> (x);
            radix4Butterflies<true> (x, w);
        });
    }
    else
    {
        forEachBlockPair (re, im, begin, end, [&w] (Quad& x)
        {
            radix4Butterflies<false> (x, w);
            fourPointDfts<false> (x);
        });
    }
}

void convertGroups (const float* fromRe, const float* fromIm, float* toRe, float* toIm,
                    const MirroredGroup* groups, const float* turnRe, const float* turnIm,
                    size_t begin, size_t end, bool forward)
{
    (forward ? convertGroupPairs<true> : convertGroupPairs<false>) (fromRe, fromIm, toRe, toIm, groups, turnRe, turnIm, begin, end);
}
} // namespace fftconvolver::avx2

#endif
