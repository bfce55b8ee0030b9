#pragma once

#include "engine/fftconvolver/Kernels.h"

#include <string>
#include <vector>

namespace testsupport
{
// Each of the convolver's kernel tables that this processor runs: the portable
// one always, the AVX2 one where the processor has it.
inline std::vector<const fftconvolver::Kernels*> runnableKernels()
{
    std::vector<const fftconvolver::Kernels*> tables { &fftconvolver::portableKernels() };

    if (const auto* avx2 = fftconvolver::avx2Kernels())
        tables.push_back (avx2);

    return tables;
}
} // namespace testsupport
