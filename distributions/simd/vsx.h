/* SPDX-License-Identifier: MIT */
// Two doubles a vector: POWER VSX (the ppc64le baseline, POWER8).
#ifndef VQR_DISTRIBUTIONS_SIMD_VSX_H
#define VQR_DISTRIBUTIONS_SIMD_VSX_H

#include <altivec.h>
#include <stddef.h>
#include <stdint.h>

#include "core/fma.h"

// altivec.h may define these as keywords' spellings; the library uses
// neither word so.
#undef vector
#undef bool
#undef pixel

namespace vqr::simd {

struct Vsx {
    using V = __vector double;
    using M = __vector __bool long long;
    using U = __vector unsigned long long;
    static constexpr size_t width = 2;
    static constexpr bool embedded_rounding = false;
    static constexpr bool nan_operand = true, streams = false;
    static constexpr Fma fma_kind = Fma::instruction;

    static VQR_KERNEL V load(const double *p) { return vec_xl(0, p); }
    static VQR_KERNEL void store(double *p, V v) { vec_xst(v, 0, p); }
    static VQR_KERNEL void stream(double *p, V v) { vec_xst(v, 0, p); }
    static VQR_KERNEL void stream_end() {}
    // The first k < width lanes (one), the other pad; and its store.
    static VQR_KERNEL V load_first(const double *p, size_t, V pad) { return vec_insert(*p, pad, 0); }
    static VQR_KERNEL void store_first(double *p, V v, size_t) { *p = vec_extract(v, 0); }
    static VQR_KERNEL V splat(double x) { return vec_splats(x); }

    static VQR_KERNEL V add(V a, V b) { return vec_add(a, b); }
    static VQR_KERNEL V sub(V a, V b) { return vec_sub(a, b); }
    static VQR_KERNEL V mul(V a, V b) { return vec_mul(a, b); }
    static VQR_KERNEL V fma(V a, V b, V c) { return vec_madd(a, b, c); }
    // (-a) b + c, as the other helpers have it: vec_nmsub's -(a b - c) is
    // -0 where a b == c.
    static VQR_KERNEL V fnma(V a, V b, V c) { return vec_madd(vec_neg(a), b, c); }
    static VQR_KERNEL V add_rn(V a, V b) { return add(a, b); }
    static VQR_KERNEL V sub_rn(V a, V b) { return sub(a, b); }
    static VQR_KERNEL V mul_rn(V a, V b) { return mul(a, b); }
    static VQR_KERNEL V fma_rn(V a, V b, V c) { return fma(a, b, c); }
    static VQR_KERNEL V fnma_rn(V a, V b, V c) { return fnma(a, b, c); }
    static VQR_KERNEL V min(V a, V b) { return vec_sel(b, a, vec_cmplt(a, b)); }
    static VQR_KERNEL V max(V a, V b) { return vec_sel(b, a, vec_cmpgt(a, b)); }

    static VQR_KERNEL M eq(V a, V b) { return vec_cmpeq(a, b); }
    static VQR_KERNEL M ne(V a, V b) { return vec_nor(vec_cmpeq(a, b), vec_cmpeq(a, b)); }
    static VQR_KERNEL M lt(V a, V b) { return vec_cmplt(a, b); }
    static VQR_KERNEL M le(V a, V b) { return vec_cmple(a, b); }
    static VQR_KERNEL M unordered(V a, V b)
    {
        const M ordered = vec_and(vec_cmpeq(a, a), vec_cmpeq(b, b));
        return vec_nor(ordered, ordered);
    }
    static VQR_KERNEL M and_(M a, M b) { return vec_and(a, b); }
    static VQR_KERNEL M andnot(M a, M b) { return vec_andc(a, b); }
    static VQR_KERNEL M or_(M a, M b) { return vec_or(a, b); }
    static VQR_KERNEL M none() { return reinterpret_cast<M>(vec_splats(0ull)); }
    static VQR_KERNEL V select(M m, V t, V f) { return vec_sel(f, t, m); }
    static VQR_KERNEL unsigned bits(M m)
    {
        const U u = reinterpret_cast<U>(m);
        return static_cast<unsigned>((u[0] & 1) | (u[1] & 2));
    }
    static VQR_KERNEL bool any(M m)
    {
        const U u = reinterpret_cast<U>(m);
        return (u[0] | u[1]) != 0;
    }

    static VQR_KERNEL V magnitude(V a) { return vec_abs(a); }
    static VQR_KERNEL V exponent(V a)
    {
        return reinterpret_cast<V>(vec_and(reinterpret_cast<U>(a), vec_splats(0x7ff0000000000000ull)));
    }
    static VQR_KERNEL V or_bits(V a, uint64_t b)
    {
        return reinterpret_cast<V>(
            vec_or(reinterpret_cast<U>(a), vec_splats(static_cast<unsigned long long>(b))));
    }
    static VQR_KERNEL V flip(V a, V b)
    {
        return reinterpret_cast<V>(vec_xor(reinterpret_cast<U>(a), reinterpret_cast<U>(b)));
    }
    static VQR_KERNEL V step_down(V a, M m)
    {
        return reinterpret_cast<V>(vec_add(reinterpret_cast<U>(a), reinterpret_cast<U>(m)));
    }
    static VQR_KERNEL V step_up(V a, M m)
    {
        return reinterpret_cast<V>(vec_sub(reinterpret_cast<U>(a), reinterpret_cast<U>(m)));
    }

    // The logarithm's steps (log_vector.h): as Avx512's, but gather2.
    static VQR_KERNEL U u(V a) { return reinterpret_cast<U>(a); }
    static VQR_KERNEL U u(uint64_t a) { return vec_splats(static_cast<unsigned long long>(a)); }
    static VQR_KERNEL V f(U a) { return reinterpret_cast<V>(a); }
    static VQR_KERNEL V and_bits(V a, uint64_t b) { return f(vec_and(u(a), u(b))); }
    // a b - c, rounded once to nearest.
    static VQR_KERNEL V fms_rn(V a, V b, V c) { return vec_msub(a, b, c); }
    static VQR_KERNEL V unpack(V a, uint64_t mask, unsigned shift, uint64_t base)
    {
        return f(vec_add(vec_sl(vec_and(u(a), u(mask)), u(static_cast<uint64_t>(shift))), u(base)));
    }
    template <uint64_t offset> static VQR_KERNEL V reduce(V a, V &t, V &e, V &s)
    {
        const U d = vec_sub(u(a), u(offset));
        const U kb = vec_sr(vec_add(d, u(uint64_t(1) << 62)), u(52));
        const U k = vec_sl(kb, u(52));
        t = f(d);
        e = sub_rn(f(vec_or(kb, u(0x4330000000000000))), splat(0x1p52 + 1024));
        s = f(vec_sub(u(0x7ff0000000000000), k));
        return f(vec_sub(vec_add(u(a), u(uint64_t(1) << 62)), k));
    }
};

} // namespace vqr::simd

#endif
