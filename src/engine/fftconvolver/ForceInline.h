#pragma once

// For the kernels' helpers that take and return whole blocks of vectors: left
// out of line, as the compiler's own weighing does with some, they pass every
// vector through memory.
#if defined(_MSC_VER)
 #define FFTCONVOLVER_FORCE_INLINE __forceinline
#else
 #define FFTCONVOLVER_FORCE_INLINE inline __attribute__ ((always_inline))
#endif
