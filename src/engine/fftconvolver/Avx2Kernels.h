#pragma once

#include "engine/fftconvolver/Kernels.h"

namespace fftconvolver
{
// Defined in Avx2Kernels.cpp, compiled for AVX2 and FMA (with Avx2FFT.cpp);
// null where the build could not compile it. Data, not a function, so that
// looking at it runs no AVX2 code: reach it through avx2Kernels(), which checks
// the processor first.
extern const Kernels* const avx2KernelTable;
} // namespace fftconvolver
