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

#include "fma.h"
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

namespace vqr {

// Past a few megabytes the output will not stay in cache anyway, and
// streaming stores write it without first reading each line in, as a
// large memcpy does. In place the lines have been read already.
constexpr size_t stream_from = size_t(1) << 19;

} // namespace vqr

#endif
