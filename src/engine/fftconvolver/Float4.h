#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define FFTCONVOLVER_SSE2 1
 #include <emmintrin.h>
#else
 #define FFTCONVOLVER_SSE2 0
#endif

namespace fftconvolver
{
// Four floats processed lane by lane. The kernels are written once against this
// type; SSE2 carries it where the target has it, plain floats elsewhere. Both
// paths do the same operations in the same order on each lane, so they give the
// same bits. Loads and stores need no alignment.
struct Float4
{
#if FFTCONVOLVER_SSE2
    __m128 v;
#else
    float v[4];
#endif
};

#if FFTCONVOLVER_SSE2

inline Float4 load4 (const float* p)            { return { _mm_loadu_ps (p) }; }
inline void store4 (float* p, Float4 a)         { _mm_storeu_ps (p, a.v); }
inline Float4 splat4 (float x)                  { return { _mm_set1_ps (x) }; }
inline Float4 operator+ (Float4 a, Float4 b)    { return { _mm_add_ps (a.v, b.v) }; }
inline Float4 operator- (Float4 a, Float4 b)    { return { _mm_sub_ps (a.v, b.v) }; }
inline Float4 operator* (Float4 a, Float4 b)    { return { _mm_mul_ps (a.v, b.v) }; }

// Rows become columns.
inline void transpose4 (Float4& a, Float4& b, Float4& c, Float4& d)
{
    _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v);
}

// (x0 x1 x2 x3), (x4 x5 x6 x7) -> (x0 x2 x4 x6), (x1 x3 x5 x7)
inline void deinterleave4 (Float4 lo, Float4 hi, Float4& evens, Float4& odds)
{
    evens.v = _mm_shuffle_ps (lo.v, hi.v, _MM_SHUFFLE (2, 0, 2, 0));
    odds.v  = _mm_shuffle_ps (lo.v, hi.v, _MM_SHUFFLE (3, 1, 3, 1));
}

// The inverse of deinterleave4.
inline void interleave4 (Float4 evens, Float4 odds, Float4& lo, Float4& hi)
{
    lo.v = _mm_unpacklo_ps (evens.v, odds.v);
    hi.v = _mm_unpackhi_ps (evens.v, odds.v);
}

// (a3 a2 a1 a0)
inline Float4 reverse4 (Float4 a)               { return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (0, 1, 2, 3)) }; }

// (a0 a1 a3 a2)
inline Float4 swapUpperLanes (Float4 a)         { return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (2, 3, 1, 0)) }; }

// (b0 a1 a2 a3)
inline Float4 withFirstLane (Float4 a, Float4 b) { return { _mm_move_ss (a.v, b.v) }; }

// (a0 + a2) + (a1 + a3)
inline float sumLanes (Float4 a)
{
    const auto pairs = _mm_add_ps (a.v, _mm_movehl_ps (a.v, a.v));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, _MM_SHUFFLE (1, 1, 1, 1))));
}

#else

inline Float4 load4 (const float* p)            { return { { p[0], p[1], p[2], p[3] } }; }
inline void store4 (float* p, Float4 a)         { for (int i = 0; i < 4; ++i) p[i] = a.v[i]; }
inline Float4 splat4 (float x)                  { return { { x, x, x, x } }; }
inline Float4 operator+ (Float4 a, Float4 b)    { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
inline Float4 operator- (Float4 a, Float4 b)    { return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } }; }
inline Float4 operator* (Float4 a, Float4 b)    { return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } }; }

inline void transpose4 (Float4& a, Float4& b, Float4& c, Float4& d)
{
    const Float4 rows[] { a, b, c, d };
    Float4* cols[] { &a, &b, &c, &d };

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            cols[i]->v[j] = rows[j].v[i];
}

inline void deinterleave4 (Float4 lo, Float4 hi, Float4& evens, Float4& odds)
{
    evens = { { lo.v[0], lo.v[2], hi.v[0], hi.v[2] } };
    odds  = { { lo.v[1], lo.v[3], hi.v[1], hi.v[3] } };
}

inline void interleave4 (Float4 evens, Float4 odds, Float4& lo, Float4& hi)
{
    lo = { { evens.v[0], odds.v[0], evens.v[1], odds.v[1] } };
    hi = { { evens.v[2], odds.v[2], evens.v[3], odds.v[3] } };
}

inline Float4 reverse4 (Float4 a)               { return { { a.v[3], a.v[2], a.v[1], a.v[0] } }; }
inline Float4 swapUpperLanes (Float4 a)         { return { { a.v[0], a.v[1], a.v[3], a.v[2] } }; }
inline Float4 withFirstLane (Float4 a, Float4 b) { return { { b.v[0], a.v[1], a.v[2], a.v[3] } }; }

inline float sumLanes (Float4 a)
{
    return (a.v[0] + a.v[2]) + (a.v[1] + a.v[3]);
}

#endif

inline Float4& operator+= (Float4& a, Float4 b) { return a = a + b; }
inline Float4 operator* (Float4 a, float b)     { return a * splat4 (b); }
} // namespace fftconvolver
