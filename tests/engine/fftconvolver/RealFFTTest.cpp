#include "engine/fftconvolver/RealFFT.h"

#include "support/RandomSignal.h"
#include "support/RunnableKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace fftconvolver
{
namespace
{
using testsupport::randomSignal;

class RealFFTSizes : public ::testing::TestWithParam<std::tuple<size_t, const Kernels*>>
{
protected:
    const size_t size = std::get<0> (GetParam());
    const RealFFT fft { size, *std::get<1> (GetParam()) };
    std::vector<float> re = std::vector<float> (fft.bins()), im = re, workRe = re, workIm = re;
};

// Every bin against a double-precision DFT, to float accuracy: the error of a
// float FFT grows with log2 of the size, and sqrt (M) is the size of a bin of
// unit-variance noise, so the bound scales with both.
TEST_P (RealFFTSizes, ForwardIsTheUnscaledDft)
{
    const auto x = randomSignal (size, 7);
    fft.forward (x.data(), re.data(), im.data(), workRe.data(), workIm.data());

    const auto tolerance = 1e-6 * std::log2 ((double) size) * std::sqrt ((double) size);
    const double pi = 3.141592653589793;

    for (size_t k = 0; k <= size / 2; ++k)
    {
        double sumRe = 0.0, sumIm = 0.0;

        for (size_t n = 0; n < size; ++n)
        {
            const auto angle = -2.0 * pi * (double) ((k * n) % size) / (double) size;
            sumRe += x[n] * std::cos (angle);
            sumIm += x[n] * std::sin (angle);
        }

        const auto position = k == 0 || k == size / 2 ? 0 : fft.binPosition (k);
        const double gotRe = k == size / 2 ? im[0] : re[position];
        const double gotIm = k == 0 || k == size / 2 ? 0.0 : im[position];
        ASSERT_NEAR (gotRe, sumRe, tolerance) << "bin " << k;
        ASSERT_NEAR (gotIm, sumIm, tolerance) << "bin " << k;
    }
}

TEST_P (RealFFTSizes, InverseOfForwardScalesBySize)
{
    const auto x = randomSignal (size, 11);
    std::vector<float> y (size);
    fft.forward (x.data(), re.data(), im.data(), workRe.data(), workIm.data());
    fft.inverse (re.data(), im.data(), y.data(), workRe.data(), workIm.data());

    for (size_t n = 0; n < size; ++n)
        ASSERT_NEAR (y[n] / (double) size, x[n], 1e-6 * std::log2 ((double) size)) << "sample " << n;
}

// Each step run one granule per call, as a level's schedule may cut it, gives
// the bits of the whole step: kernels that work on several units at a time must
// cope with a range that leaves them one.
TEST_P (RealFFTSizes, StepsInSmallestRangesGiveTheSameBits)
{
    const auto x = randomSignal (size, 12);
    fft.pack (x.data(), re.data(), im.data(), 0, fft.bins());
    auto pieceRe = re, pieceIm = im;

    auto expectSameBits = [&] (const char* step, auto&& run, size_t units, size_t granule)
    {
        run (re.data(), im.data(), 0, units);

        for (size_t begin = 0; begin < units; begin += granule)
            run (pieceRe.data(), pieceIm.data(), begin, begin + granule);

        ASSERT_EQ (pieceRe, re) << step;
        ASSERT_EQ (pieceIm, im) << step;
    };

    for (size_t pass = 0; pass < fft.passCount(); ++pass)
        expectSameBits ("forward pass", [&] (float* r, float* i, size_t b, size_t e) { fft.forwardPass (pass, r, i, b, e); },
                        fft.passUnits (pass), fft.unitGranule (pass));

    // In place: each unit reads and writes only its own positions.
    expectSameBits ("toSpectrum", [&] (float* r, float* i, size_t b, size_t e) { fft.toSpectrum (r, i, r, i, b, e); },
                    fft.spectrumUnits(), 1);
    expectSameBits ("fromSpectrum", [&] (float* r, float* i, size_t b, size_t e) { fft.fromSpectrum (r, i, r, i, b, e); },
                    fft.spectrumUnits(), 1);

    for (auto pass = fft.passCount(); pass-- > 0;)
        expectSameBits ("inverse pass", [&] (float* r, float* i, size_t b, size_t e) { fft.inversePass (pass, r, i, b, e); },
                        fft.passUnits (pass), fft.unitGranule (pass));
}

std::string sizeAndKernels (const ::testing::TestParamInfo<RealFFTSizes::ParamType>& info)
{
    return std::to_string (std::get<0> (info.param)) + "_" + std::get<1> (info.param)->name;
}

INSTANTIATE_TEST_SUITE_P (PowersOfTwo, RealFFTSizes,
                          ::testing::Combine (::testing::Values (32, 64, 128, 256, 512, 1024, 2048, 8192, 16384),
                                              ::testing::ValuesIn (testsupport::runnableKernels())),
                          sizeAndKernels);
} // namespace
} // namespace fftconvolver
