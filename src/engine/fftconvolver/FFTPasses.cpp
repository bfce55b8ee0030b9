#include "engine/fftconvolver/FFTPasses.h"

#include "engine/fftconvolver/Float4.h"
#include "engine/fftconvolver/ForceInline.h"

namespace fftconvolver
{
void radix2Pass (float* re, float* im, size_t span, const float* wRe, const float* wIm,
                 size_t begin, size_t end, bool inverse)
{
    for (auto unit = begin; unit < end; unit += 4)
    {
        // Butterfly j of the group of 2 span points that starts at 2 (unit - j).
        const auto j = unit & (span - 1);
        const auto i0 = 2 * (unit - j) + j;
        const auto i1 = i0 + span;

        const auto ar = load4 (re + i0), ai = load4 (im + i0);
        const auto br = load4 (re + i1), bi = load4 (im + i1);
        const auto wr = load4 (wRe + j), wi = load4 (wIm + j);

        if (! inverse)
        {
            const auto dr = ar - br, di = ai - bi;
            store4 (re + i0, ar + br);
            store4 (im + i0, ai + bi);
            store4 (re + i1, dr * wr - di * wi);
            store4 (im + i1, dr * wi + di * wr);
        }
        else
        {
            const auto tr = br * wr + bi * wi;
            const auto ti = bi * wr - br * wi;
            store4 (re + i0, ar + tr);
            store4 (im + i0, ai + ti);
            store4 (re + i1, ar - tr);
            store4 (im + i1, ai - ti);
        }
    }
}

namespace
{
// (r, i) times (wr, wi), or times its conjugate.
void rotate (Float4& r, Float4& i, Float4 wr, Float4 wi, bool conjugate)
{
    const auto re = conjugate ? r * wr + i * wi : r * wr - i * wi;
    i = conjugate ? i * wr - r * wi : r * wi + i * wr;
    r = re;
}

// Four complex vectors: the inputs of four radix-4 butterflies side by side, or
// the four rows of a block of lastPassPoints.
struct Quad
{
    Float4 r[4], m[4];
};

FFTCONVOLVER_FORCE_INLINE Quad loadQuad (const float* re, const float* im, size_t first, size_t stride)
{
    Quad x;

    for (size_t n = 0; n < 4; ++n)
    {
        x.r[n] = load4 (re + first + n * stride);
        x.m[n] = load4 (im + first + n * stride);
    }

    return x;
}

FFTCONVOLVER_FORCE_INLINE void storeQuad (float* re, float* im, size_t first, size_t stride, const Quad& x)
{
    for (size_t n = 0; n < 4; ++n)
    {
        store4 (re + first + n * stride, x.r[n]);
        store4 (im + first + n * stride, x.m[n]);
    }
}

// The twiddle powers 1, 2 and 3 of butterflies j ... j + 3.
struct Twiddles
{
    Float4 re[3], im[3];
};

FFTCONVOLVER_FORCE_INLINE Twiddles loadTwiddles (const float* w1Re, const float* w1Im, size_t span, size_t j)
{
    Twiddles w;

    for (size_t power = 0; power < 3; ++power)
    {
        w.re[power] = load4 (w1Re + power * span + j);
        w.im[power] = load4 (w1Im + power * span + j);
    }

    return w;
}

FFTCONVOLVER_FORCE_INLINE void radix4Butterflies (Quad& x, const Twiddles& w, bool inverse)
{
    auto& [r0, r1, r2, r3] = x.r;
    auto& [m0, m1, m2, m3] = x.m;

    if (! inverse)
    {
        const auto sr = r0 + r2, si = m0 + m2, ur = r0 - r2, ui = m0 - m2;
        const auto tr = r1 + r3, ti = m1 + m3, vr = r1 - r3, vi = m1 - m3;

        // -i v is (vi, -vr).
        r0 = sr + tr;  m0 = si + ti;
        r1 = sr - tr;  m1 = si - ti;
        r2 = ur + vi;  m2 = ui - vr;
        r3 = ur - vi;  m3 = ui + vr;
        rotate (r1, m1, w.re[1], w.im[1], false);
        rotate (r2, m2, w.re[0], w.im[0], false);
        rotate (r3, m3, w.re[2], w.im[2], false);
        return;
    }

    rotate (r1, m1, w.re[1], w.im[1], true);
    rotate (r2, m2, w.re[0], w.im[0], true);
    rotate (r3, m3, w.re[2], w.im[2], true);
    const auto sr = r0 + r1, si = m0 + m1, tr = r0 - r1, ti = m0 - m1;

    // v = i (y2 - y3), and i (a, b) is (-b, a).
    const auto ur = r2 + r3, ui = m2 + m3, vr = m3 - m2, vi = r2 - r3;
    r0 = sr + ur;  m0 = si + ui;
    r2 = sr - ur;  m2 = si - ui;
    r1 = tr + vr;  m1 = ti + vi;
    r3 = tr - vr;  m3 = ti - vi;
}

// The rows of a block transposed on the way in and left transposed on the way out.
FFTCONVOLVER_FORCE_INLINE void fourPointDfts (Quad& x, bool inverse)
{
    auto& [r0, r1, r2, r3] = x.r;
    auto& [i0, i1, i2, i3] = x.m;

    if (! inverse)
    {
        transpose4 (r0, r1, r2, r3);
        transpose4 (i0, i1, i2, i3);

        // x1 - x3 times -i is (im, -re).
        const auto ar0 = r0 + r2, ai0 = i0 + i2;
        const auto ar2 = r0 - r2, ai2 = i0 - i2;
        const auto ar1 = r1 + r3, ai1 = i1 + i3;
        const auto ar3 = i1 - i3, ai3 = r3 - r1;
        r0 = ar0 + ar1;  i0 = ai0 + ai1;
        r1 = ar0 - ar1;  i1 = ai0 - ai1;
        r2 = ar2 + ar3;  i2 = ai2 + ai3;
        r3 = ar2 - ar3;  i3 = ai2 - ai3;
        return;
    }

    const auto ar0 = r0 + r1, ai0 = i0 + i1;
    const auto ar1 = r0 - r1, ai1 = i0 - i1;
    const auto ar2 = r2 + r3, ai2 = i2 + i3;
    const auto ar3 = r2 - r3, ai3 = i2 - i3;

    // a3 times i is (-im, re).
    r0 = ar0 + ar2;  i0 = ai0 + ai2;
    r2 = ar0 - ar2;  i2 = ai0 - ai2;
    r1 = ar1 - ai3;  i1 = ai1 + ar3;
    r3 = ar1 + ai3;  i3 = ai1 - ar3;
    transpose4 (r0, r1, r2, r3);
    transpose4 (i0, i1, i2, i3);
}

constexpr size_t rowPoints = lastPassPoints / 4;
} // namespace

void radix4Pass (float* re, float* im, size_t span, const float* w1Re, const float* w1Im,
                 size_t begin, size_t end, bool inverse)
{
    for (auto unit = begin; unit < end; unit += 4)
    {
        // Butterfly j of the group of 4 span points that starts at 4 (unit - j).
        const auto j = unit & (span - 1);
        const auto first = 4 * (unit - j) + j;
        auto x = loadQuad (re, im, first, span);
        radix4Butterflies (x, loadTwiddles (w1Re, w1Im, span, j), inverse);
        storeQuad (re, im, first, span, x);
    }
}

void lastPass (float* re, float* im, size_t begin, size_t end, bool inverse)
{
    for (auto unit = begin; unit < end; ++unit)
    {
        auto x = loadQuad (re, im, unit * lastPassPoints, rowPoints);
        fourPointDfts (x, inverse);
        storeQuad (re, im, unit * lastPassPoints, rowPoints, x);
    }
}

void lastTwoPasses (float* re, float* im, const float* w1Re, const float* w1Im, size_t begin, size_t end, bool inverse)
{
    // Every block takes the same twiddles.
    const auto w = loadTwiddles (w1Re, w1Im, rowPoints, 0);

    for (auto unit = begin; unit < end; ++unit)
    {
        auto x = loadQuad (re, im, unit * lastPassPoints, rowPoints);

        if (! inverse)
        {
            radix4Butterflies (x, w, false);
            fourPointDfts (x, false);
        }
        else
        {
            fourPointDfts (x, true);
            radix4Butterflies (x, w, true);
        }

        storeQuad (re, im, unit * lastPassPoints, rowPoints, x);
    }
}
} // namespace fftconvolver
