/* SPDX-License-Identifier: MIT */
// A fixed number of doubles, as GCC's and Clang's generic vectors (which
// they compile to the target's vector instructions, or lane by lane where
// it has none) or else a plain array, each operation a loop. Masks are
// all-ones or all-zeros lanes, as vector compares give them.
#ifndef VQR_DISTRIBUTIONS_SIMD_PORTABLE_H
#define VQR_DISTRIBUTIONS_SIMD_PORTABLE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "core/binary64.h"
#include "core/fma.h"

#if defined(__GNUC__)
// Passed by value only between inlined functions: no ABI is involved.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace vqr::simd {

template <Fma fused_kind> struct Portable {
    static constexpr size_t width = 2;
#if defined(__GNUC__)
    typedef double V __attribute__((vector_size(16)));
    typedef int64_t M __attribute__((vector_size(16)));
#else
    struct V {
        double v[width];
        double &operator[](size_t i) { return v[i]; }
        double operator[](size_t i) const { return v[i]; }
    };
    struct M {
        int64_t m[width];
        int64_t &operator[](size_t i) { return m[i]; }
        int64_t operator[](size_t i) const { return m[i]; }
    };
#endif
    static constexpr bool embedded_rounding = false;
    static constexpr bool nan_operand = false, streams = false;
    static constexpr Fma fma_kind = fused_kind;

#define VQR_LANES(i) for (size_t i = 0; i < width; ++i)
    static VQR_KERNEL V load(const double *p)
    {
        V r;
        memcpy(&r, p, sizeof r);
        return r;
    }
    static VQR_KERNEL void store(double *p, V a)
    {
        memcpy(p, &a, sizeof a);
    }
    static VQR_KERNEL void stream(double *p, V a)
    {
        store(p, a);
    }
    static VQR_KERNEL void stream_end() {}
    // The first k < width lanes (one), the other pad; and its store.
    static VQR_KERNEL V load_first(const double *p, size_t, V pad)
    {
        pad[0] = *p;
        return pad;
    }
    static VQR_KERNEL void store_first(double *p, V v, size_t)
    {
        *p = v[0];
    }
    static VQR_KERNEL V splat(double x)
    {
        V r;
        VQR_LANES(i) r[i] = x;
        return r;
    }

#if defined(__GNUC__)
    static VQR_KERNEL V add(V a, V b)
    {
        return a + b;
    }
    static VQR_KERNEL V sub(V a, V b)
    {
        return a - b;
    }
    static VQR_KERNEL V mul(V a, V b)
    {
        return a * b;
    }
    static VQR_KERNEL M eq(V a, V b)
    {
        return a == b;
    }
    static VQR_KERNEL M ne(V a, V b)
    {
        return a != b;
    }
    static VQR_KERNEL M lt(V a, V b)
    {
        return a < b;
    }
    static VQR_KERNEL M le(V a, V b)
    {
        return a <= b;
    }
    static VQR_KERNEL M unordered(V a, V b)
    {
        return (a != a) | (b != b);
    }
    static VQR_KERNEL M and_(M a, M b)
    {
        return a & b;
    }
    static VQR_KERNEL M andnot(M a, M b)
    {
        return a & ~b;
    }
    static VQR_KERNEL M or_(M a, M b)
    {
        return a | b;
    }
    static VQR_KERNEL M none()
    {
        return M{};
    }
    static VQR_KERNEL V select(M m, V t, V f)
    {
        return reinterpret_cast<V>((reinterpret_cast<M>(t) & m) | (reinterpret_cast<M>(f) & ~m));
    }
    static VQR_KERNEL V on_bits(V a, int64_t keep, int64_t set)
    {
        return reinterpret_cast<V>((reinterpret_cast<M>(a) & keep) | set);
    }
    static VQR_KERNEL V flip(V a, V b)
    {
        return reinterpret_cast<V>(reinterpret_cast<M>(a) ^ reinterpret_cast<M>(b));
    }
    static VQR_KERNEL V step_down(V a, M m)
    {
        return reinterpret_cast<V>(reinterpret_cast<M>(a) + m);
    }
    static VQR_KERNEL V step_up(V a, M m)
    {
        return reinterpret_cast<V>(reinterpret_cast<M>(a) - m);
    }
#else
#define VQR_LANEWISE(T, name, expr)                                                                          \
    static VQR_KERNEL T name(V a, V b)                                                                       \
    {                                                                                                        \
        T r;                                                                                                 \
        VQR_LANES(i) r[i] = expr;                                                                            \
        return r;                                                                                            \
    }
    VQR_LANEWISE(V, add, a[i] + b[i])
    VQR_LANEWISE(V, sub, a[i] - b[i])
    VQR_LANEWISE(V, mul, a[i] * b[i])
    VQR_LANEWISE(M, eq, -int64_t(a[i] == b[i]))
    VQR_LANEWISE(M, ne, -int64_t(a[i] != b[i]))
    VQR_LANEWISE(M, lt, -int64_t(a[i] < b[i]))
    VQR_LANEWISE(M, le, -int64_t(a[i] <= b[i]))
    VQR_LANEWISE(M, unordered, -int64_t(a[i] != a[i] || b[i] != b[i]))
#undef VQR_LANEWISE
    static VQR_KERNEL M and_(M a, M b)
    {
        VQR_LANES(i) a[i] &= b[i];
        return a;
    }
    static VQR_KERNEL M andnot(M a, M b)
    {
        VQR_LANES(i) a[i] &= ~b[i];
        return a;
    }
    static VQR_KERNEL M or_(M a, M b)
    {
        VQR_LANES(i) a[i] |= b[i];
        return a;
    }
    static VQR_KERNEL M none()
    {
        return M{};
    }
    static VQR_KERNEL V select(M m, V t, V f)
    {
        VQR_LANES(i) t[i] = double_of((bits_of(t[i]) & uint64_t(m[i])) | (bits_of(f[i]) & ~uint64_t(m[i])));
        return t;
    }
    static VQR_KERNEL V on_bits(V a, int64_t keep, int64_t set)
    {
        VQR_LANES(i) a[i] = double_of((bits_of(a[i]) & uint64_t(keep)) | uint64_t(set));
        return a;
    }
    static VQR_KERNEL V flip(V a, V b)
    {
        VQR_LANES(i) a[i] = double_of(bits_of(a[i]) ^ bits_of(b[i]));
        return a;
    }
    static VQR_KERNEL V step_down(V a, M m)
    {
        VQR_LANES(i) a[i] = double_of(bits_of(a[i]) + uint64_t(m[i]));
        return a;
    }
    static VQR_KERNEL V step_up(V a, M m)
    {
        VQR_LANES(i) a[i] = double_of(bits_of(a[i]) - uint64_t(m[i]));
        return a;
    }
#endif
    static VQR_KERNEL V fma(V a, V b, V c)
    {
        VQR_LANES(i) a[i] = fused<fma_kind>(a[i], b[i], c[i]);
        return a;
    }
    static VQR_KERNEL V fnma(V a, V b, V c)
    {
        VQR_LANES(i) a[i] = fused<fma_kind>(-a[i], b[i], c[i]);
        return a;
    }
    static VQR_KERNEL V add_rn(V a, V b)
    {
        return add(a, b);
    }
    static VQR_KERNEL V sub_rn(V a, V b)
    {
        return sub(a, b);
    }
    static VQR_KERNEL V mul_rn(V a, V b)
    {
        return mul(a, b);
    }
    static VQR_KERNEL V fma_rn(V a, V b, V c)
    {
        return fma(a, b, c);
    }
    static VQR_KERNEL V fnma_rn(V a, V b, V c)
    {
        return fnma(a, b, c);
    }
    // As x86 has them: the second operand where they compare equal or
    // unordered.
    static VQR_KERNEL V min(V a, V b)
    {
        return select(lt(a, b), a, b);
    }
    static VQR_KERNEL V max(V a, V b)
    {
        return select(lt(b, a), a, b);
    }
    static VQR_KERNEL unsigned bits(M m)
    {
        unsigned r = 0;
        VQR_LANES(i) r |= static_cast<unsigned>(m[i] & 1) << i;
        return r;
    }
    static VQR_KERNEL bool any(M m)
    {
        int64_t r = 0;
        VQR_LANES(i) r |= m[i];
        return r != 0;
    }
    static VQR_KERNEL V magnitude(V a)
    {
        return on_bits(a, 0x7fffffffffffffff, 0);
    }
    static VQR_KERNEL V exponent(V a)
    {
        return on_bits(a, 0x7ff0000000000000, 0);
    }
    static VQR_KERNEL V or_bits(V a, uint64_t b)
    {
        return on_bits(a, -1, static_cast<int64_t>(b));
    }
#undef VQR_LANES
};

} // namespace vqr::simd

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#endif
