#include "engine/fftconvolver/FFTPasses.h"

#include "engine/fftconvolver/Float4.h"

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
} // namespace

void radix4Pass (float* re, float* im, size_t span, const float* w1Re, const float* w1Im,
                 size_t begin, size_t end, bool inverse)
{
    const auto* w2Re = w1Re + span, *w2Im = w1Im + span;
    const auto* w3Re = w2Re + span, *w3Im = w2Im + span;

    for (auto unit = begin; unit < end; unit += 4)
    {
        // Butterfly j of the group of 4 span points that starts at 4 (unit - j).
        const auto j = unit & (span - 1);
        const auto i0 = 4 * (unit - j) + j;
        const auto i1 = i0 + span, i2 = i1 + span, i3 = i2 + span;
        auto r0 = load4 (re + i0), m0 = load4 (im + i0);
        auto r1 = load4 (re + i1), m1 = load4 (im + i1);
        auto r2 = load4 (re + i2), m2 = load4 (im + i2);
        auto r3 = load4 (re + i3), m3 = load4 (im + i3);

        if (! inverse)
        {
            const auto sr = r0 + r2, si = m0 + m2, ur = r0 - r2, ui = m0 - m2;
            const auto tr = r1 + r3, ti = m1 + m3, vr = r1 - r3, vi = m1 - m3;

            // -i v is (vi, -vr).
            r0 = sr + tr;  m0 = si + ti;
            r1 = sr - tr;  m1 = si - ti;
            r2 = ur + vi;  m2 = ui - vr;
            r3 = ur - vi;  m3 = ui + vr;
            rotate (r1, m1, load4 (w2Re + j), load4 (w2Im + j), false);
            rotate (r2, m2, load4 (w1Re + j), load4 (w1Im + j), false);
            rotate (r3, m3, load4 (w3Re + j), load4 (w3Im + j), false);
        }
        else
        {
            rotate (r1, m1, load4 (w2Re + j), load4 (w2Im + j), true);
            rotate (r2, m2, load4 (w1Re + j), load4 (w1Im + j), true);
            rotate (r3, m3, load4 (w3Re + j), load4 (w3Im + j), true);
            const auto sr = r0 + r1, si = m0 + m1, tr = r0 - r1, ti = m0 - m1;

            // v = i (y2 - y3), and i (a, b) is (-b, a).
            const auto ur = r2 + r3, ui = m2 + m3, vr = m3 - m2, vi = r2 - r3;
            r0 = sr + ur;  m0 = si + ui;
            r2 = sr - ur;  m2 = si - ui;
            r1 = tr + vr;  m1 = ti + vi;
            r3 = tr - vr;  m3 = ti - vi;
        }

        store4 (re + i0, r0);  store4 (im + i0, m0);
        store4 (re + i1, r1);  store4 (im + i1, m1);
        store4 (re + i2, r2);  store4 (im + i2, m2);
        store4 (re + i3, r3);  store4 (im + i3, m3);
    }
}

void lastPass (float* re, float* im, size_t begin, size_t end, bool inverse)
{
    for (auto unit = begin; unit < end; ++unit)
    {
        auto* r = re + unit * lastPassPoints;
        auto* i = im + unit * lastPassPoints;

        if (! inverse)
        {
            auto r0 = load4 (r), r1 = load4 (r + 4), r2 = load4 (r + 8), r3 = load4 (r + 12);
            auto i0 = load4 (i), i1 = load4 (i + 4), i2 = load4 (i + 8), i3 = load4 (i + 12);
            transpose4 (r0, r1, r2, r3);
            transpose4 (i0, i1, i2, i3);

            // x1 - x3 times -i is (im, -re).
            const auto ar0 = r0 + r2, ai0 = i0 + i2;
            const auto ar2 = r0 - r2, ai2 = i0 - i2;
            const auto ar1 = r1 + r3, ai1 = i1 + i3;
            const auto ar3 = i1 - i3, ai3 = r3 - r1;

            store4 (r, ar0 + ar1);       store4 (i, ai0 + ai1);
            store4 (r + 4, ar0 - ar1);   store4 (i + 4, ai0 - ai1);
            store4 (r + 8, ar2 + ar3);   store4 (i + 8, ai2 + ai3);
            store4 (r + 12, ar2 - ar3);  store4 (i + 12, ai2 - ai3);
        }
        else
        {
            const auto br0 = load4 (r), br1 = load4 (r + 4), br2 = load4 (r + 8), br3 = load4 (r + 12);
            const auto bi0 = load4 (i), bi1 = load4 (i + 4), bi2 = load4 (i + 8), bi3 = load4 (i + 12);

            const auto ar0 = br0 + br1, ai0 = bi0 + bi1;
            const auto ar1 = br0 - br1, ai1 = bi0 - bi1;
            const auto ar2 = br2 + br3, ai2 = bi2 + bi3;
            const auto ar3 = br2 - br3, ai3 = bi2 - bi3;

            // a3 times i is (-im, re).
            auto r0 = ar0 + ar2, i0 = ai0 + ai2;
            auto r2 = ar0 - ar2, i2 = ai0 - ai2;
            auto r1 = ar1 - ai3, i1 = ai1 + ar3;
            auto r3 = ar1 + ai3, i3 = ai1 - ar3;
            transpose4 (r0, r1, r2, r3);
            transpose4 (i0, i1, i2, i3);

            store4 (r, r0);       store4 (i, i0);
            store4 (r + 4, r1);   store4 (i + 4, i1);
            store4 (r + 8, r2);   store4 (i + 8, i2);
            store4 (r + 12, r3);  store4 (i + 12, i3);
        }
    }
}
} // namespace fftconvolver
