/* SPDX-License-Identifier: MIT */
// The vector helpers for this translation unit's instruction set, as its
// compile options give it (simd/*.h, each with the same interface: a
// vector of doubles V and its width, a lane mask M, loads and stores,
// arithmetic in the caller's mode and to nearest, compares, masks and
// selects). The kernels are templates over a helper; a build instantiates
// them with Native, or a run-time choice with the helper of each target.
//
// 32-bit Arm's Advanced SIMD has no double lanes, and z/Architecture's
// vector facility is not in Debian's s390x baseline: both take the
// portable form, as does everything else.
#ifndef VQR_DISTRIBUTIONS_SIMD_H
#define VQR_DISTRIBUTIONS_SIMD_H

#include <stddef.h>
#include <stdint.h>

#include "core/fma.h"
#include "simd/portable.h"

#if defined(__AVX512F__)
#include "simd/avx512.h"
#elif defined(__AVX2__) && defined(__FMA__)
#include "simd/avx2.h"
#elif defined(__SSE2__)
#include "simd/sse2.h"
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include "simd/neon.h"
#elif defined(__VSX__) && defined(__LITTLE_ENDIAN__)
#include "simd/vsx.h"
#endif

namespace vqr::simd {

#if defined(__AVX512F__)
using Native = Avx512;
#elif defined(__AVX2__) && defined(__FMA__)
using Native = Avx2;
#elif defined(__SSE2__)
using Native = Sse2<baseline_fma>;
#elif defined(__aarch64__) && defined(__ARM_NEON)
using Native = Neon;
#elif defined(__VSX__) && defined(__LITTLE_ENDIAN__)
using Native = Vsx;
#else
using Native = Portable<baseline_fma>;
#endif

} // namespace vqr::simd

// Lambdas in the kernels are inlined like them, so that each build computes
// with its own instructions.
#if defined(__GNUC__)
#define VQR_LAMBDA __attribute__((always_inline))
#else
#define VQR_LAMBDA
#endif

namespace vqr {

// Past a few megabytes the output will not stay in cache anyway, and
// streaming stores write it without first reading each line in, as a
// large memcpy does. In place the lines have been read already.
constexpr size_t stream_from = size_t(1) << 19;

// The vectors of a loop from x[0, n) into out[0, n): body(i, v) gets each
// vector and the index of its first lane, and returns the result. The last
// vector goes through the same loop (one call of body, so that it is
// inlined once) from a copy padded with pad, and only its first lanes are
// stored. With stream, aligned whole vectors are written with streaming
// stores.
template <class H, class Body>
VQR_KERNEL void vectors(const double *x, size_t n, double *out, double pad, Body body,
                        bool stream = false) noexcept
{
    constexpr size_t w = H::width;
    double in[w], last[w];
    const double *from = x;
    double *to = out;
    size_t i = 0, end = n - n % w;
    for (;;) {
        for (; i < end; i += w, from += w, to += w) {
            const typename H::V v = body(i, H::load(from));
            if (__builtin_expect(stream, 0) && reinterpret_cast<uintptr_t>(to) % sizeof last == 0)
                H::stream(to, v);
            else
                H::store(to, v);
        }
        if (i >= n)
            break;
        H::store(in, H::load_first(x + i, n - i, H::splat(pad)));
        from = in;
        to = last;
        end = i + w;
        stream = false;
    }
    if (n % w != 0)
        H::store_first(out + (n - n % w), H::load(last), n % w);
}

// The length of a block from element i of n, up to m long: the first ends
// where out + i + m is aligned for the vectors, so that the others start
// aligned.
template <class H> VQR_KERNEL size_t block_from(const double *out, size_t i, size_t n, size_t m) noexcept
{
    const size_t skew = reinterpret_cast<uintptr_t>(out + i) / sizeof(double) % H::width;
    return n - i < m - skew ? n - i : m - skew;
}

} // namespace vqr

#endif
