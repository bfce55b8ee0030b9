/*
 * Builds the portable kernel table from the Float4-based functions and chooses at run time between
 * it and the AVX2 table. avx2Kernels hands out the AVX2 table only when the build supplied one and
 * the processor and operating system support AVX2 and FMA. It caches that answer in a
 * function-local static, so the check runs once per process. fastestKernels falls back to the
 * portable table whenever avx2Kernels returns null.
 */
#include "engine/fftconvolver/Kernels.h"

#include "engine/fftconvolver/Avx2Kernels.h"
#include "engine/fftconvolver/DirectConvolver.h"
#include "engine/fftconvolver/FFTPasses.h"
#include "engine/fftconvolver/Float4.h"
#include "engine/fftconvolver/RealFFT.h"
#include "engine/fftconvolver/SpectrumProduct.h"

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
 #include <intrin.h>
#endif

namespace fftconvolver
{
namespace
{
constexpr Kernels portable
{
#if FFTCONVOLVER_SSE2
    "SSE2",
#else
    "plain",
#endif
    convolveDirect,
    sumOfProducts,
    radix2Pass,
    radix4Pass,
    lastPass,
    lastTwoPasses,
    convertGroups,
    {
        0.4,        // pack
        1.5,        // radix2
        3.3,        // radix4
        12.7,       // lastPass
        23.0,       // lastTwoPasses
        7.0,        // spectrum
        1.1,        // multiply
        0.5,        // addOutput
    },
};

// Both the instructions and the operating system's saving of the 256-bit registers.
bool processorHasAvx2AndFma()
{
#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    int registers[4];
    // Leaf 0 reports the highest supported leaf in the first register; leaf 7 is needed below for
    // the AVX2 bit.
    __cpuid (registers, 0);

    if (registers[0] < 7)
        return false;

    __cpuid (registers, 1);
    const auto ecx = (unsigned) registers[2];
    constexpr unsigned fma = 1u << 12, osxsave = 1u << 27, avx = 1u << 28;

    // All three bits must be set: FMA, AVX, and OSXSAVE, which makes xgetbv usable.
    if ((ecx & (fma | osxsave | avx)) != (fma | osxsave | avx))
        return false;

    constexpr unsigned long long sseAndAvxState = 6;

    // XCR0 bits 1 and 2 (together 6) mean the operating system saves XMM and YMM state.
    if ((_xgetbv (0) & sseAndAvxState) != sseAndAvxState)
        return false;

    // Leaf 7, subleaf 0: EBX bit 5 reports AVX2.
    __cpuidex (registers, 7, 0);
    constexpr unsigned avx2 = 1u << 5;
    return ((unsigned) registers[1] & avx2) != 0;
#elif (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    // The compiler's runtime asks the operating system too (xgetbv).
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}
} // namespace

const Kernels& portableKernels()
{
    return portable;
}

const Kernels* avx2Kernels()
{
    // The null test short-circuits, so the processor is never queried when the build has no AVX2
    // table.
    static const bool usable = avx2KernelTable != nullptr && processorHasAvx2AndFma();
    return usable ? avx2KernelTable : nullptr;
}

const Kernels& fastestKernels()
{
    const auto* avx2 = avx2Kernels();
    return avx2 != nullptr ? *avx2 : portable;
}
} // namespace fftconvolver
