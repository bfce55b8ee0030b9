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

    for (auto half = points / 2; half >= 4; half /= 2)
    {
        passHalfSizes.push_back (half);
        twiddleOffsets.push_back (twiddleRe.size());

        for (size_t j = 0; j < half; ++j)
        {
            const auto angle = -pi * (double) j / (double) half;
            twiddleRe.push_back ((float) std::cos (angle));
            twiddleIm.push_back ((float) std::sin (angle));
        }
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
    return pass < passHalfSizes.size() ? points / 2 : points / radix4Points;
}

size_t RealFFT::unitGranule (size_t pass) const
{
    return pass < passHalfSizes.size() ? 4 : 1;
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
    if (pass < passHalfSizes.size())
        radix2Pass (pass, re, im, begin, end, false);
    else
        radix4Pass (re, im, begin, end, false);
}

void RealFFT::inversePass (size_t pass, float* re, float* im, size_t begin, size_t end) const
{
    if (pass < passHalfSizes.size())
        radix2Pass (pass, re, im, begin, end, true);
    else
        radix4Pass (re, im, begin, end, true);
}

// Forward: (a, b) -> (a + b, (a - b) w), decimation in frequency.
// Inverse: its adjoint, (a, b) -> (a + b conj (w), a - b conj (w)).
void RealFFT::radix2Pass (size_t pass, float* re, float* im, size_t begin, size_t end, bool inverse) const
{
    const auto half = passHalfSizes[pass];
    const auto halfBits = log2Of (half);
    const auto* wRe = twiddleRe.data() + twiddleOffsets[pass];
    const auto* wIm = twiddleIm.data() + twiddleOffsets[pass];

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

// Four 4-point DFTs at once, one per lane: the 16 points are transposed on the
// way in and left transposed on the way out (binPosition accounts for that).
void RealFFT::radix4Pass (float* re, float* im, size_t begin, size_t end, bool inverse) const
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
