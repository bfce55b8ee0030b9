#pragma once

#include "engine/fftconvolver/Kernels.h"

#include <cstddef>
#include <vector>

namespace fftconvolver
{
// Forward and inverse FFT of real signals whose length is a power of two.
//
// A real signal of M samples is packed as M/2 complex points (even samples in
// the real parts, odd ones in the imaginary parts) and transformed by a complex
// FFT of M/2 points in split form (separate arrays of real and imaginary parts,
// so that four points fill one SIMD register). The complex FFT leaves its bins
// in a scrambled order, and the spectrum stays in it: a product of spectra does
// not care about the order, and no pass is spent on sorting. `toSpectrum` turns
// the packed transform into the real signal's spectrum in place, pairing bin k
// with bin M/2 - k, which the scrambled order keeps in mirrored groups of four;
// `fromSpectrum` undoes it for the inverse, which runs the forward passes backwards.
//
// A spectrum is two arrays of `bins()` floats: bin k of the unscaled DFT
// X[k] = sum x[n] e^(-2 pi i k n / M) for k from 1 to M/2 - 1 at position
// binPosition (k) of the two arrays (re, im); the real bins 0 and M/2 are re and
// im at position 0. The inverse is unscaled too: inverse (forward (x)) = M x.
//
// The transform is exposed as a sequence of steps over ranges of work units so
// that a caller can spread one transform over several calls. Every step touches
// only the units in its range; running all units of all steps in order, in any
// split into ranges, gives the same bits. The whole-transform calls run them in
// one go. All tables are built in the constructor; nothing allocates after it.
class RealFFT
{
public:
    static constexpr size_t minimumSize = 32;

    // realSize: a power of two, at least minimumSize. The passes run on the given kernels.
    RealFFT (size_t realSize, const Kernels& kernels);

    size_t realSize() const     { return 2 * points; }
    size_t bins() const         { return points; }

    // Where bin k (from 1 to bins() - 1) of a spectrum lives.
    size_t binPosition (size_t k) const   { return positionOfBin[k]; }

    // Whole transforms. workRe and workIm hold bins() floats each.
    void forward (const float* real, float* spectrumRe, float* spectrumIm, float* workRe, float* workIm) const;
    void inverse (const float* spectrumRe, const float* spectrumIm, float* real, float* workRe, float* workIm) const;

    //==========================================================================
    // The steps, in the order the forward transform runs them:
    // pack, forwardPass (0 ... passCount() - 1), toSpectrum.
    // The inverse: fromSpectrum, inversePass (passCount() - 1 ... 0), addUnpacked.
    // The unit of pack and addUnpacked is a complex point; ranges of them, and of
    // the units of the passes, must be multiples of unitGranule().

    size_t passCount() const    { return passes.size() + 1; }

    // Which kind of butterfly a pass runs; their units differ in cost. The last
    // pass is lastTwo (FFTPasses.h's lastTwoPasses) where the stages before it
    // end in a radix-4 pass of span 4, which it then runs too.
    enum class PassKind { radix2, radix4, last, lastTwo };
    PassKind passKind (size_t pass) const;
    size_t passUnits (size_t pass) const;
    size_t unitGranule (size_t pass) const;

    // re[m], im[m] = real[2m], real[2m + 1] for m in [begin, end); `real` points at real[2 begin].
    void pack (const float* real, float* re, float* im, size_t begin, size_t end) const;

    void forwardPass (size_t pass, float* re, float* im, size_t begin, size_t end) const;
    void inversePass (size_t pass, float* re, float* im, size_t begin, size_t end) const;

    // Unit 0 covers the first 16 positions, each further unit a mirrored pair of
    // groups of four. Either may run in place.
    size_t spectrumUnits() const  { return 1 + mirroredGroups.size(); }
    void toSpectrum (const float* re, const float* im, float* spectrumRe, float* spectrumIm, size_t begin, size_t end) const;
    void fromSpectrum (const float* spectrumRe, const float* spectrumIm, float* re, float* im, size_t begin, size_t end) const;

    // real[2m] += re[m], real[2m + 1] += im[m] for m in [begin, end); `real` points at real[2 begin].
    void addUnpacked (const float* re, const float* im, float* real, size_t begin, size_t end) const;

private:
    void runPass (size_t pass, float* re, float* im, size_t begin, size_t end, bool inverse) const;

    template <bool forward>
    void convertSpectrum (const float* fromRe, const float* fromIm, float* toRe, float* toIm, size_t begin, size_t end) const;
    template <bool forward>
    void convertFirstBlock (const float* fromRe, const float* fromIm, float* toRe, float* toIm) const;

    size_t points;                          // complex points, M/2
    const Kernels* kernels;
    // The passes before the last: radix 4 (two radix-2 stages at once) while two
    // stages remain, radix 2 for an odd one out. Each butterfly's inputs lie
    // `span` points apart; its twiddles start at twiddleOffset in twiddleRe/Im
    // (for radix 4, the powers 1, 2 and 3 one after the other, span each).
    struct Pass
    {
        size_t span;
        size_t twiddleOffset;
        bool radix4;
    };

    std::vector<Pass> passes;
    bool lastTakesRadix4 = false;           // the last pass runs a radix-4 pass of span 4 first (lastTwoPasses)
    size_t lastTwiddleOffset = 0;           // that pass's twiddles
    std::vector<float> twiddleRe, twiddleIm;
    std::vector<size_t> positionOfBin;      // where the complex FFT leaves bin k
    std::vector<size_t> binAtPosition;      // its inverse
    std::vector<float> turnRe, turnIm;      // e^(-i pi k / points) for the bin k at each position
    std::vector<MirroredGroup> mirroredGroups;
};

// The portable kernel of Kernels::convertGroups: the spectrum conversion of the
// mirrored groups [begin, end) of `groups`, which pairs bin k with bin n - k
// (see RealFFT::toSpectrum), forward to the spectrum or back. `turn` holds
// e^(-i pi k / n) for the bin k at each position.
void convertGroups (const float* fromRe, const float* fromIm, float* toRe, float* toIm,
                    const MirroredGroup* groups, const float* turnRe, const float* turnIm,
                    size_t begin, size_t end, bool forward);
} // namespace fftconvolver
