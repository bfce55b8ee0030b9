#pragma once

#include "engine/fftconvolver/Kernels.h"

namespace fftconvolver
{
// Defined in Avx2Kernels.cpp, the one translation unit compiled for AVX2 and FMA;
// null where the build could not compile it. Data, not a function, so that
// looking at it runs no AVX2 code: reach it through avx2Kernels(), which checks
// the processor first.
extern const Kernels* const avx2KernelTable;
} // namespace fftconvolver
