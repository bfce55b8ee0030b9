#include "engine/fftconvolver/RealFFT.h"

#include "support/RandomSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fftconvolver
{
namespace
{
using testsupport::randomSignal;

class RealFFTSizes : public ::testing::TestWithParam<size_t> {};

// Every bin against a double-precision DFT, to float accuracy: the error of a
// float FFT grows with log2 of the size, and sqrt (M) is the size of a bin of
// unit-variance noise, so the bound scales with both.
TEST_P (RealFFTSizes, ForwardIsTheUnscaledDft)
{
    const auto size = GetParam();
    const RealFFT fft (size);
    const auto x = randomSignal (size, 7);
    std::vector<float> re (fft.bins()), im (fft.bins()), workRe (fft.bins()), workIm (fft.bins());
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
    const auto size = GetParam();
    const RealFFT fft (size);
    const auto x = randomSignal (size, 11);
    std::vector<float> re (fft.bins()), im (fft.bins()), workRe (fft.bins()), workIm (fft.bins()), y (size);
    fft.forward (x.data(), re.data(), im.data(), workRe.data(), workIm.data());
    fft.inverse (re.data(), im.data(), y.data(), workRe.data(), workIm.data());

    for (size_t n = 0; n < size; ++n)
        ASSERT_NEAR (y[n] / (double) size, x[n], 1e-6 * std::log2 ((double) size)) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P (PowersOfTwo, RealFFTSizes, ::testing::Values (32, 64, 128, 256, 512, 1024, 2048, 8192, 16384));
} // namespace
} // namespace fftconvolver
