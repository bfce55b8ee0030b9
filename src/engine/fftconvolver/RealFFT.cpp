#include "engine/fftconvolver/RealFFT.h"

#include "engine/fftconvolver/Float4.h"

#include <cassert>
#include <cmath>

namespace fftconvolver
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

// The last two radix-2 passes run as one radix-4 pass over 16 points at a time:
// four 4-point DFTs side by side, one per SIMD lane.
constexpr size_t radix4Points = 16;

size_t log2Of (size_t powerOfTwo)
{
    size_t bits = 0;

    while ((size_t { 1 } << bits) < powerOfTwo)
        ++bits;

    return bits;
}

size_t reverseBits (size_t value, size_t bits)
{
    size_t reversed = 0;

    for (size_t b = 0; b < bits; ++b)
        reversed |= ((value >> b) & 1) << (bits - 1 - b);

    return reversed;
}
} // namespace

RealFFT::RealFFT (size_t realSize)
    : points (realSize / 2)
{
    assert (realSize >= minimumSize && (realSize & (realSize - 1)) == 0);

    // Radix-2 stages of decimation in frequency run from half size points / 2
    // down to 4; the last pass does 2 and 1.
    auto addTwiddles = [this] (size_t count, size_t power, size_t period)
    {
        for (size_t j = 0; j < count; ++j)
        {
            const auto angle = -2.0 * pi * (double) (j * power) / (double) period;
            twiddleRe.push_back ((float) std::cos (angle));
            twiddleIm.push_back ((float) std::sin (angle));
        }
    };

    for (auto half = points / 2; half >= 4;)
    {
        const auto radix4 = half >= 8;
        const auto span = radix4 ? half / 2 : half;
        passes.push_back ({ span, twiddleRe.size(), radix4 });

        for (size_t power = 1; power <= (radix4 ? 3u : 1u); ++power)
            addTwiddles (span, power, radix4 ? 4 * span : 2 * span);

        half = radix4 ? half / 4 : half / 2;
    }

    // Decimation in frequency leaves bin k at the bit-reversed position; the
    // radix-4 pass then stores each group of four transposed within its 16 points.
    positionOfBin.resize (points);
    binAtPosition.resize (points);
    turnRe.resize (points);
    turnIm.resize (points);
    const auto bits = log2Of (points);

    for (size_t k = 0; k < points; ++k)
    {
        const auto standard = reverseBits (k, bits);
        const auto block = standard & ~(radix4Points - 1);
        const auto group = (standard / 4) % 4;
        const auto lane = standard % 4;
        positionOfBin[k] = block + 4 * lane + group;
        binAtPosition[positionOfBin[k]] = k;

        const auto angle = -pi * (double) k / (double) points;
        turnRe[positionOfBin[k]] = (float) std::cos (angle);
        turnIm[positionOfBin[k]] = (float) std::sin (angle);
    }

    // In bit-reversed order the partner of a bin sits mirrored within its octave
    // of positions; from 16 on, mirroring takes a transposed group of four to
    // another, lanes reversed. Each pair is listed once, from its lower half.
    for (auto first = radix4Points; first < points; first += 4)
    {
        const auto partnerOfFirstLane = positionOfBin[points - binAtPosition[first]];

        if (partnerOfFirstLane > first)
            mirroredGroups.push_back ({ first, partnerOfFirstLane - 3 });

        for (size_t lane = 0; lane < 4; ++lane)
            assert (positionOfBin[points - binAtPosition[first + lane]] == partnerOfFirstLane - lane);
    }
}

size_t RealFFT::passUnits (size_t pass) const
{
    if (pass == passes.size())
        return points / radix4Points;

    return passes[pass].radix4 ? points / 4 : points / 2;
}

RealFFT::PassKind RealFFT::passKind (size_t pass) const
{
    if (pass == passes.size())
        return PassKind::last;

    return passes[pass].radix4 ? PassKind::radix4 : PassKind::radix2;
}

size_t RealFFT::unitGranule (size_t pass) const
{
    return pass < passes.size() ? 4 : 1;
}

void RealFFT::forward (const float* real, float* spectrumRe, float* spectrumIm, float* workRe, float* workIm) const
{
    pack (real, workRe, workIm, 0, points);

    for (size_t pass = 0; pass < passCount(); ++pass)
        forwardPass (pass, workRe, workIm, 0, passUnits (pass));

    toSpectrum (workRe, workIm, spectrumRe, spectrumIm, 0, spectrumUnits());
}

void RealFFT::inverse (const float* spectrumRe, const float* spectrumIm, float* real, float* workRe, float* workIm) const
{
    fromSpectrum (spectrumRe, spectrumIm, workRe, workIm, 0, spectrumUnits());

    for (auto pass = passCount(); pass-- > 0;)
        inversePass (pass, workRe, workIm, 0, passUnits (pass));

    for (size_t i = 0; i < realSize(); ++i)
        real[i] = 0.0f;

    addUnpacked (workRe, workIm, real, 0, points);
}

void RealFFT::pack (const float* real, float* re, float* im, size_t begin, size_t end) const
{
    for (auto m = begin; m < end; m += 4, real += 8)
    {
        Float4 evens, odds;
        deinterleave4 (load4 (real), load4 (real + 4), evens, odds);
        store4 (re + m, evens);
        store4 (im + m, odds);
    }
}

void RealFFT::addUnpacked (const float* re, const float* im, float* real, size_t begin, size_t end) const
{
    for (auto m = begin; m < end; m += 4, real += 8)
    {
        Float4 lo, hi;
        interleave4 (load4 (re + m), load4 (im + m), lo, hi);
        store4 (real, load4 (real) + lo);
        store4 (real + 4, load4 (real + 4) + hi);
    }
}

void RealFFT::forwardPass (size_t pass, float* re, float* im, size_t begin, size_t end) const
{
    runPass (pass, re, im, begin, end, false);
}

void RealFFT::inversePass (size_t pass, float* re, float* im, size_t begin, size_t end) const
{
    runPass (pass, re, im, begin, end, true);
}

void RealFFT::runPass (size_t pass, float* re, float* im, size_t begin, size_t end, bool inverse) const
{
    if (pass == passes.size())
        lastPass (re, im, begin, end, inverse);
    else if (passes[pass].radix4)
        radix4Pass (pass, re, im, begin, end, inverse);
    else
        radix2Pass (pass, re, im, begin, end, inverse);
}

// Forward: (a, b) -> (a + b, (a - b) w), decimation in frequency.
// Inverse: its adjoint, (a, b) -> (a + b conj (w), a - b conj (w)).
void RealFFT::radix2Pass (size_t pass, float* re, float* im, size_t begin, size_t end, bool inverse) const
{
    const auto half = passes[pass].span;
    const auto halfBits = log2Of (half);
    const auto* wRe = twiddleRe.data() + passes[pass].twiddleOffset;
    const auto* wIm = twiddleIm.data() + passes[pass].twiddleOffset;

    for (auto unit = begin; unit < end; unit += 4)
    {
        const auto j = unit & (half - 1);
        const auto i0 = ((unit >> halfBits) << (halfBits + 1)) + j;
        const auto i1 = i0 + half;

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

// Two radix-2 stages at once, with the same output order. With s = x0 + x2,
// t = x1 + x3, u = x0 - x2, v = x1 - x3 and w = e^(-2 pi i j / (4 span)):
// y0 = s + t, y1 = (s - t) w^2, y2 = (u - i v) w, y3 = (u + i v) w^3.
// The inverse is its adjoint.
void RealFFT::radix4Pass (size_t pass, float* re, float* im, size_t begin, size_t end, bool inverse) const
{
    const auto span = passes[pass].span;
    const auto spanBits = log2Of (span);
    const auto* w1Re = twiddleRe.data() + passes[pass].twiddleOffset;
    const auto* w1Im = twiddleIm.data() + passes[pass].twiddleOffset;
    const auto* w2Re = w1Re + span, *w2Im = w1Im + span;
    const auto* w3Re = w2Re + span, *w3Im = w2Im + span;

    for (auto unit = begin; unit < end; unit += 4)
    {
        const auto j = unit & (span - 1);
        const auto i0 = ((unit >> spanBits) << (spanBits + 2)) + j;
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

// Four 4-point DFTs at once, one per lane: the 16 points are transposed on the
// way in and left transposed on the way out (binPosition accounts for that).
void RealFFT::lastPass (float* re, float* im, size_t begin, size_t end, bool inverse) const
{
    for (auto unit = begin; unit < end; ++unit)
    {
        auto* r = re + unit * radix4Points;
        auto* i = im + unit * radix4Points;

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

namespace
{
// The packed transform Z of bins k and n - k to the spectrum X of those bins:
// with E = Z[k] + conj (Z[n-k]) and O = -i (Z[k] - conj (Z[n-k])),
// X[k] = (E + W^k O) / 2 and X[n-k] = conj (E - W^k O) / 2, W = e^(-i pi / n).
// For float and Float4 alike.
template <typename T>
void splitPair (T& ar, T& ai, T& br, T& bi, T wr, T wi)
{
    const auto er = ar + br, ei = ai - bi;
    const auto orr = ai + bi, oi = br - ar;
    const auto tr = wr * orr - wi * oi;
    const auto ti = wr * oi + wi * orr;
    ar = (er + tr) * 0.5f;
    ai = (ei + ti) * 0.5f;
    br = (er - tr) * 0.5f;
    bi = (ti - ei) * 0.5f;
}

// The inverse of splitPair, times two: with E = X[k] + conj (X[n-k]) and
// O = (X[k] - conj (X[n-k])) conj (W^k), Z[k] = E + i O and Z[n-k] = conj (E - i O).
template <typename T>
void joinPair (T& ar, T& ai, T& br, T& bi, T wr, T wi)
{
    const auto er = ar + br, ei = ai - bi;
    const auto dr = ar - br, di = ai + bi;
    const auto orr = dr * wr + di * wi;
    const auto oi = di * wr - dr * wi;
    ar = er - oi;
    ai = ei + orr;
    br = er + oi;
    bi = orr - ei;
}
} // namespace

template <bool forward>
void RealFFT::convertSpectrum (const float* fromRe, const float* fromIm, float* toRe, float* toIm, size_t begin, size_t end) const
{
    for (auto unit = begin; unit < end; ++unit)
    {
        if (unit > 0)
        {
            const auto [a, b] = mirroredGroups[unit - 1];
            auto ar = load4 (fromRe + a), ai = load4 (fromIm + a);
            auto br = reverse4 (load4 (fromRe + b)), bi = reverse4 (load4 (fromIm + b));

            if (forward)
                splitPair (ar, ai, br, bi, load4 (turnRe.data() + a), load4 (turnIm.data() + a));
            else
                joinPair (ar, ai, br, bi, load4 (turnRe.data() + a), load4 (turnIm.data() + a));

            store4 (toRe + a, ar);
            store4 (toIm + a, ai);
            store4 (toRe + b, reverse4 (br));
            store4 (toIm + b, reverse4 (bi));
            continue;
        }

        // The first 16 positions pair among themselves; bins 0 and n / 2 are their own partners.
        for (size_t a = 0; a < radix4Points; ++a)
        {
            const auto k = binAtPosition[a];

            if (k == 0)
            {
                const auto r = fromRe[0], i = fromIm[0];
                toRe[0] = r + i;
                toIm[0] = r - i;
                continue;
            }

            if (2 * k > points)
                continue;

            const auto b = positionOfBin[points - k];
            auto ar = fromRe[a], ai = fromIm[a], br = fromRe[b], bi = fromIm[b];

            if (forward)
                splitPair (ar, ai, br, bi, turnRe[a], turnIm[a]);
            else
                joinPair (ar, ai, br, bi, turnRe[a], turnIm[a]);

            toRe[a] = ar;
            toIm[a] = ai;
            toRe[b] = br;
            toIm[b] = bi;
        }
    }
}

void RealFFT::toSpectrum (const float* re, const float* im, float* spectrumRe, float* spectrumIm, size_t begin, size_t end) const
{
    convertSpectrum<true> (re, im, spectrumRe, spectrumIm, begin, end);
}

void RealFFT::fromSpectrum (const float* spectrumRe, const float* spectrumIm, float* re, float* im, size_t begin, size_t end) const
{
    convertSpectrum<false> (spectrumRe, spectrumIm, re, im, begin, end);
}
} // namespace fftconvolver
