#include "engine/fftconvolver/RealFFT.h"

#include "engine/fftconvolver/FFTPasses.h"
#include "engine/fftconvolver/Float4.h"

#include <cassert>
#include <cmath>

namespace fftconvolver
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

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

RealFFT::RealFFT (size_t realSize, const Kernels& kernelTable)
    : points (realSize / 2),
      kernels (&kernelTable)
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

    // A radix-4 pass of span 4 joins the rows of each block of the last pass.
    if (! passes.empty() && passes.back().radix4 && passes.back().span * 4 == lastPassPoints)
    {
        lastTakesRadix4 = true;
        lastTwiddleOffset = passes.back().twiddleOffset;
        passes.pop_back();
    }

    // Decimation in frequency leaves bin k at the bit-reversed position; the
    // last pass then stores each group of four transposed within its 16 points.
    positionOfBin.resize (points);
    binAtPosition.resize (points);
    turnRe.resize (points);
    turnIm.resize (points);
    const auto bits = log2Of (points);

    for (size_t k = 0; k < points; ++k)
    {
        const auto standard = reverseBits (k, bits);
        const auto block = standard & ~(lastPassPoints - 1);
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
    for (auto first = lastPassPoints; first < points; first += 4)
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
        return points / lastPassPoints;

    return passes[pass].radix4 ? points / 4 : points / 2;
}

RealFFT::PassKind RealFFT::passKind (size_t pass) const
{
    if (pass == passes.size())
        return lastTakesRadix4 ? PassKind::lastTwo : PassKind::last;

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
    if (pass == passes.size() && lastTakesRadix4)
    {
        kernels->lastTwoPasses (re, im, twiddleRe.data() + lastTwiddleOffset, twiddleIm.data() + lastTwiddleOffset,
                                begin, end, inverse);
        return;
    }

    if (pass == passes.size())
    {
        kernels->lastPass (re, im, begin, end, inverse);
        return;
    }

    const auto& [span, twiddleOffset, radix4] = passes[pass];
    const auto* wRe = twiddleRe.data() + twiddleOffset;
    const auto* wIm = twiddleIm.data() + twiddleOffset;
    (radix4 ? kernels->radix4Pass : kernels->radix2Pass) (re, im, span, wRe, wIm, begin, end, inverse);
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

template <bool forward, typename T>
void convertPair (T& ar, T& ai, T& br, T& bi, T wr, T wi)
{
    if (forward)
        splitPair (ar, ai, br, bi, wr, wi);
    else
        joinPair (ar, ai, br, bi, wr, wi);
}
} // namespace

template <bool forward>
void RealFFT::convertSpectrum (const float* fromRe, const float* fromIm, float* toRe, float* toIm, size_t begin, size_t end) const
{
    if (begin == 0 && end > 0)
    {
        convertFirstBlock<forward> (fromRe, fromIm, toRe, toIm);
        ++begin;
    }

    // Unit u > 0 is mirrored group u - 1.
    if (begin < end)
        kernels->convertGroups (fromRe, fromIm, toRe, toIm, mirroredGroups.data(), turnRe.data(), turnIm.data(),
                                begin - 1, end - 1, forward);
}

void convertGroups (const float* fromRe, const float* fromIm, float* toRe, float* toIm,
                    const MirroredGroup* groups, const float* turnRe, const float* turnIm,
                    size_t begin, size_t end, bool forward)
{
    for (auto g = begin; g < end; ++g)
    {
        const auto [a, b] = groups[g];
        auto ar = load4 (fromRe + a), ai = load4 (fromIm + a);
        auto br = reverse4 (load4 (fromRe + b)), bi = reverse4 (load4 (fromIm + b));
        const auto wr = load4 (turnRe + a), wi = load4 (turnIm + a);

        if (forward)
            splitPair (ar, ai, br, bi, wr, wi);
        else
            joinPair (ar, ai, br, bi, wr, wi);

        store4 (toRe + a, ar);
        store4 (toIm + a, ai);
        store4 (toRe + b, reverse4 (br));
        store4 (toIm + b, reverse4 (bi));
    }
}

// Within the first 16 positions, position 4 L + g holds bit-reversed index
// 4 g + L, and a bin's partner mirrors it within its octave of indices: row L's
// partners are row 3 - L with lanes 2 and 3 swapped, but for lane 0 (indices 0
// to 3): index 1 (the middle bin) is its own partner, 2 and 3 are each other's,
// and index 0 (bins 0 and n / 2, packed together) is set apart. Each lane keeps
// its own result, computed from itself and its partner.
template <bool forward>
void RealFFT::convertFirstBlock (const float* fromRe, const float* fromIm, float* toRe, float* toIm) const
{
    Float4 r[4], i[4], convertedRe[4], convertedIm[4];

    for (size_t row = 0; row < 4; ++row)
    {
        r[row] = load4 (fromRe + 4 * row);
        i[row] = load4 (fromIm + 4 * row);
    }

    for (size_t row = 0; row < 4; ++row)
    {
        const auto firstLanePartner = row < 2 ? row : 5 - row;
        auto ar = r[row], ai = i[row];
        auto br = withFirstLane (swapUpperLanes (r[3 - row]), r[firstLanePartner]);
        auto bi = withFirstLane (swapUpperLanes (i[3 - row]), i[firstLanePartner]);
        convertPair<forward> (ar, ai, br, bi, load4 (turnRe.data() + 4 * row), load4 (turnIm.data() + 4 * row));
        convertedRe[row] = ar;
        convertedIm[row] = ai;
    }

    convertedRe[0] = withFirstLane (convertedRe[0], r[0] + i[0]);
    convertedIm[0] = withFirstLane (convertedIm[0], r[0] - i[0]);

    for (size_t row = 0; row < 4; ++row)
    {
        store4 (toRe + 4 * row, convertedRe[row]);
        store4 (toIm + 4 * row, convertedIm[row]);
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
