// SPDX-License-Identifier: MIT
// Exact draws from the flat distribution: the double at or below a real X
// uniform on [lo, hi), X made from the caller's 64-bit words. Integer
// arithmetic, and conversions of integers that doubles hold exactly: the
// draws are the same on every processor and in every floating-point
// environment, and raise nothing. Why the probabilities are exact, and
// which words a draw reads: docs/sampling.md.
//
// With s the largest gap between consecutive doubles of [lo, hi) and
// u = s / 2^9, a draw works on the lattice L = floor(lo / u),
// W = ceil(hi / u) - L <= 2^63, and X = u (L + W U), U = 0.w1 w2 ... in
// base 2^64. After j words X lies in [T, T + W) in units of u / 2^64j; the
// draw ends where that interval lies in one cell [d, next double after d).
#include <vqr/flat.h>

#include <stdint.h>

#include "api/export.h"
#include "core/binary64.h"
#include "core/wide_multiply.h"
#include "dispatch/builds.h"
#include "dispatch/dispatch.h"
#include "environment/environment.h"
#include "sampler/lattice.h"

#if defined(__ELF__) && defined(__GLIBC__)
#define VQR_KEEPS_LATTICE 1 // below vqr_sample_flat
#else
#define VQR_KEEPS_LATTICE 0
#endif

namespace {

using vqr::bits_of;
using vqr::double_of;
using vqr::leading_zeros;
using vqr::sampler::Drawn;
using vqr::sampler::Lattice;
using vqr::sampler::Next;

// A key that orders doubles as numbers (-0 before +0), NaN aside.
inline int64_t key(uint64_t bits) noexcept
{
    return static_cast<int64_t>(bits ^ (static_cast<uint64_t>(static_cast<int64_t>(bits) >> 63) >> 1));
}

// log2 of the gap from x up to the next double, and of the gap from the
// double below x up to x (x finite).
inline int gap_above(uint64_t x) noexcept
{
    const vqr::Unpacked v = vqr::unpack(x);
    const bool binade_below = (x >> 63) && v.m == vqr::implicit_bit && v.e > -1074;
    return binade_below ? v.e - 1 : v.e;
}

inline int gap_below(uint64_t x) noexcept
{
    const vqr::Unpacked v = vqr::unpack(x);
    const bool binade_below = !(x >> 63) && v.m == vqr::implicit_bit && v.e > -1074;
    return binade_below ? v.e - 1 : v.e;
}

// x / 2^unit rounded down (ceiling false) or up, |x| / 2^unit <= 2^62.
inline int64_t scaled(uint64_t x, int unit, bool ceiling) noexcept
{
    const vqr::Unpacked v = vqr::unpack(x);
    const bool negative = x >> 63;
    const int shift = v.e - unit;
    uint64_t q;
    bool rest;
    if (shift >= 0) {
        q = v.m << shift;
        rest = false;
    } else if (shift > -64) {
        q = v.m >> -shift;
        rest = (v.m & ((uint64_t(1) << -shift) - 1)) != 0;
    } else {
        q = 0;
        rest = v.m != 0;
    }
    const uint64_t away = q + (rest && ceiling != negative);
    return negative ? -static_cast<int64_t>(away) : static_cast<int64_t>(away);
}

// The lattice of [lo, hi), lo < hi finite, given by their bits.
inline Lattice lattice(uint64_t l, uint64_t h) noexcept
{
    const int a = gap_above(l), b = gap_below(h);
    const int unit = (a > b ? a : b) - 9;
    const int64_t L = scaled(l, unit, false), H = scaled(h, unit, true);
    const uint64_t W = static_cast<uint64_t>(H) - static_cast<uint64_t>(L);
    return {L, W, unit - 64, unit - 64 >= -1138, static_cast<uint64_t>(unit) << 52, key(l), key(h)};
}

// The double d * 2^exponent, |d| <= 2^53, which is 2^52 <= |d| unless
// exponent == -1074 (where d may be 0, which gives +0).
inline double compose(int64_t d, int exponent) noexcept
{
    const uint64_t sign = static_cast<uint64_t>(d) & vqr::sign_bit;
    const uint64_t m = sign ? -static_cast<uint64_t>(d) : static_cast<uint64_t>(d);
    return double_of(((static_cast<uint64_t>(exponent + 1074) << 52) + m) | sign);
}

// A 192-bit two's complement integer, limbs least significant first, for
// the rare draws that read more than one word.
struct Wide {
    uint64_t w[3];

    uint64_t sign() const noexcept { return static_cast<uint64_t>(static_cast<int64_t>(w[2]) >> 63); }
    // The bits from g on, g < 192, where they fit in an int64.
    int64_t shifted(int g) const noexcept
    {
        const int k = g >> 6, r = g & 63;
        const uint64_t high = k < 2 ? w[k + 1] : sign();
        return static_cast<int64_t>(r ? (w[k] >> r) | (high << (64 - r)) : w[k]);
    }
    bool operator==(const Wide &o) const noexcept
    {
        return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2];
    }
};

inline Wide sum(const Wide &x, const Wide &y) noexcept
{
    Wide r;
    uint64_t carry = 0;
    for (int k = 0; k < 3; ++k) {
        const uint64_t t = x.w[k] + y.w[k];
        r.w[k] = t + carry;
        carry = (t < y.w[k]) | (r.w[k] < carry);
    }
    return r;
}

inline Wide power(int g) noexcept // 2^g, g < 191
{
    Wide r = {{0, 0, 0}};
    r.w[g >> 6] = uint64_t(1) << (g & 63);
    return r;
}

// The position of the top bit of T (of ~T for negative T), -1 where none.
inline int top(const Wide &t) noexcept
{
    const uint64_t s = t.sign();
    for (int k = 2; k >= 0; --k)
        if (t.w[k] ^ s)
            return 64 * k + 63 - leading_zeros(t.w[k] ^ s);
    return -1;
}

// log2 of the gap between the doubles about T, in units of 2^unit.
inline int grid(const Wide &t, int unit) noexcept
{
    const int g = top(t) - 52, least = -1074 - unit;
    return g > least ? g : least;
}

inline Wide cleared(Wide t, int g) noexcept // T rounded down to a multiple of 2^g
{
    for (int k = 0; k < 3; ++k) {
        const int below = g - 64 * k;
        if (below >= 64)
            t.w[k] = 0;
        else if (below > 0)
            t.w[k] &= ~uint64_t(0) << below;
    }
    return t;
}

inline Drawn settled(double x, const Lattice &l) noexcept
{
    const int64_t k = key(bits_of(x));
    return {x, l.least <= k && k < l.beyond};
}

// The end of a draw whose interval lies across one cell boundary B, the
// double high, with low the double below it: X is low or high as X < B or
// not. D = T - B lies in (-W, 0); a word makes it D 2^64 + W w.
__attribute__((noinline)) Drawn one_boundary(const Lattice &l, Next next, void *state, int64_t d, double low,
                                             double high) noexcept
{
    for (;;) {
        const vqr::U128 p = vqr::product(l.W, next(state));
        const int64_t q = d + static_cast<int64_t>(p.hi);
        if (q >= 0)
            return settled(high, l);
        const uint64_t end = p.lo + l.W; // the low word of D 2^64 + W w + W
        if (q != -1 || end >= l.W || end == 0)
            return settled(low, l);
        d = static_cast<int64_t>(p.lo);
    }
}

// The rest of a draw whose first word left [T, T + W) across cells.
__attribute__((noinline)) Drawn rest_of_draw(const Lattice &l, Next next, void *state, uint64_t hi,
                                             uint64_t lo) noexcept
{
    const uint64_t s = static_cast<uint64_t>(static_cast<int64_t>(hi) >> 63);
    Wide t = {{lo, hi, s}};
    const Wide span = {{l.W - 1, 0, 0}};
    for (int unit = l.unit;; unit -= 64) {
        const Wide e = sum(t, span);
        const int gt = grid(t, unit), ge = grid(e, unit);
        if (gt >= 0 && ge >= 0) {
            const Wide below = cleared(t, gt), last = cleared(e, ge);
            if (below == last)
                return settled(compose(t.shifted(gt), gt + unit), l);
            if (sum(below, power(gt)) == last)
                return one_boundary(l, next, state, static_cast<int64_t>(t.w[0] - last.w[0]),
                                    compose(t.shifted(gt), gt + unit), compose(e.shifted(ge), ge + unit));
        }
        // Several boundaries, or cells finer than a unit: X is near zero and
        // |T| < 2^118. One more word.
        const vqr::U128 p = vqr::product(l.W, next(state));
        t = sum(Wide{{0, t.w[0], t.w[1]}}, Wide{{p.lo, p.hi, 0}});
    }
}

// The top bits of T's high word hi: of hi, or of ~hi for negative hi.
inline uint64_t magnitude(uint64_t hi) noexcept
{
    return hi ^ static_cast<uint64_t>(static_cast<int64_t>(hi) >> 63);
}

// The double of T's high word hi in units of u, |hi| >= 2^52, where a
// double holds it: its exponent field takes u.
inline double in_units(uint64_t hi, const Lattice &l) noexcept
{
    return double_of(bits_of(static_cast<double>(static_cast<int64_t>(hi))) + l.scale);
}

} // namespace

// Mostly [T, T + W) across the one boundary (hi + 1) 2^64 between cells of
// 2^64 units or more, which the next word nearly always decides.
Drawn vqr::sampler::undecided_draw(const Lattice &l, Next next, void *state, uint64_t word) noexcept
{
    const vqr::U128 p = vqr::product(l.W, word);
    const uint64_t hi = p.hi + static_cast<uint64_t>(l.L);
    const uint64_t cell = ~uint64_t(0) << (11 - leading_zeros(magnitude(hi) | vqr::implicit_bit));
    if (magnitude(hi) >> 52 != 0 && magnitude(hi + 1) >> 52 != 0 && ((hi | cell) + (p.lo > ~(l.W - 1))) == 0)
        return one_boundary(l, next, state, static_cast<int64_t>(p.lo), in_units(hi & cell, l),
                            in_units(hi + 1, l));
    return rest_of_draw(l, next, state, hi, p.lo);
}

namespace {

// One draw, on a lattice whose subnormals lie below the fast path (fast):
// its first word decides it but about once in 2^9 or less.
inline double draw(const Lattice &l, Next next, void *state) noexcept
{
    for (;;) {
        const uint64_t word = next(state);
        const vqr::U128 p = vqr::product(l.W, word);
        // T = L 2^64 + W w. Where |T| >= 2^116, the cells are 2^(64 +
        // shift) units, shift + 52 the top bit of T's high word (of ~T's
        // for negative T): X's double is that word with its low shift bits
        // cleared, in units of u, unless [T, T + W) reaches into the next
        // cell, where they are all ones and T + W - 1 carries into them.
        // That double lies in [lo, hi): X falls outside only within u of
        // an end off the lattice, whose gap is below u, so that it lies
        // below 2^52 u in magnitude, where |T| < 2^116.
        const uint64_t hi = p.hi + static_cast<uint64_t>(l.L);
        const uint64_t top = magnitude(hi);
        const uint64_t cell = ~uint64_t(0) << (11 - leading_zeros(top | vqr::implicit_bit));
        const bool across = ((hi | cell) + (p.lo > ~(l.W - 1))) == 0;
        if (__builtin_expect((top >> 52 != 0) & !across, 1))
            return in_units(hi & cell, l);
        const Drawn x = vqr::sampler::undecided_draw(l, next, state, word);
        if (x.inside)
            return x.value;
    }
}

// Any lattice, by the general path.
inline double draw_slowly(const Lattice &l, Next next, void *state) noexcept
{
    for (;;) {
        const vqr::U128 p = vqr::product(l.W, next(state));
        const Drawn x = rest_of_draw(l, next, state, p.hi + static_cast<uint64_t>(l.L), p.lo);
        if (x.inside)
            return x.value;
    }
}

inline double draw_any(const Lattice &l, Next next, void *state) noexcept
{
    if (!l.fast)
        return draw_slowly(l, next, state);
    return draw(l, next, state);
}

// NaN for a NaN or infinite bound, raising "invalid" for a signalling NaN
// or an infinity as the arithmetic on them does; kept, so that the
// arithmetic runs where a NaN bound makes its value unused.
inline double nan_bound(double a, double b) noexcept
{
    double computed = (a - a) + (b - b);
    vqr::keep(computed);
    return vqr::first_nan(a, b, 0.0, computed);
}

inline bool point_or_nan(double a, double b, double &result) noexcept
{
    if (!vqr::finite(a) || !vqr::finite(b)) {
        result = nan_bound(a, b);
        return true;
    }
    if (key(bits_of(a)) == key(bits_of(b)) || (bits_of(a) | bits_of(b)) << 1 == 0) {
        result = a;
        return true;
    }
    return false;
}

// Out of line where the scalar form keeps the lattice, which it then
// computes once for many draws.
#if VQR_KEEPS_LATTICE
__attribute__((noinline))
#else
inline
#endif
Lattice
ordered_lattice(double a, double b) noexcept
{
    const uint64_t x = bits_of(a), y = bits_of(b);
    const bool ordered = key(x) < key(y);
    return lattice(ordered ? x : y, ordered ? y : x);
}

// Where the GNU C library's loader keeps room at a fixed offset from the
// thread pointer for the thread-local data of libraries loaded later as
// well, the scalar form keeps the lattice of the last bounds its thread
// drew from, which costs most of a call to compute: a thread-local reached
// in two instructions, never allocated, that needs no lock. A signal
// handler that draws may interrupt a call anywhere: odd versions mark an
// entry being written, and a reader keeps what it read only if the
// version did not move meanwhile.
#if VQR_KEEPS_LATTICE
struct Last {
    unsigned version;
    uint64_t a, b; // NaN's bits, never a lattice's, at first
    Lattice l;
};
__attribute__((tls_model("initial-exec"))) thread_local Last last = {0, ~uint64_t(0), ~uint64_t(0), {}};

// A call whose bounds are not the last ones: the lattice computed and kept.
__attribute__((noinline)) double sample_anew(Next next, void *state, double a, double b, Last &c,
                                             unsigned version) noexcept
{
    double x;
    if (point_or_nan(a, b, x))
        return x;
    const Lattice l = ordered_lattice(a, b);
    if (!(version & 1) && c.version == version) {
        c.version = version + 1;
        vqr::fence();
        c.a = bits_of(a);
        c.b = bits_of(b);
        c.l = l;
        vqr::fence();
        c.version = version + 2;
    }
    return draw_any(l, next, state);
}
#endif

} // namespace

extern "C" VQR_EXPORT double vqr_sample_flat(uint64_t (*next)(void *state), void *state, double a,
                                             double b) noexcept
{
#if VQR_KEEPS_LATTICE
    Last &c = last;
    const unsigned version = c.version;
    vqr::fence();
    if (__builtin_expect(c.a == bits_of(a) && c.b == bits_of(b), 1)) {
        const Lattice l = c.l;
        vqr::fence();
        if (__builtin_expect(c.version == version && !(version & 1), 1))
            return draw_any(l, next, state);
    }
    return sample_anew(next, state, a, b, c, version);
#else
    double x;
    if (point_or_nan(a, b, x))
        return x;
    return draw_any(ordered_lattice(a, b), next, state);
#endif
}

namespace {

void draws(const Lattice &l, Next next, void *state, size_t n, double *x) noexcept
{
    double *const end = x + n;
    if (!l.fast) {
        for (; x != end; ++x)
            *x = draw_slowly(l, next, state);
    } else {
        for (; x != end; ++x)
            *x = draw(l, next, state);
    }
}

#if VQR_RUN_TIME_CHOICE && VQR_X86
// The array form for AVX-512DQ where the processor has it, chosen once as
// the builds are (dispatch.h): by the loader where it has GNU ifuncs.
using Draws = void(const Lattice &, Next, void *, size_t, double *);

void draws_chosen(const Lattice &l, Next next, void *state, size_t n, double *x) noexcept
{
    if (l.fast)
        vqr::sampler::draws_avx512dq(l, next, state, n, x);
    else
        draws(l, next, state, n, x);
}

VQR_UNINSTRUMENTED Draws *choose_draws(unsigned long) noexcept
{
    return vqr_processor_has(vqr_needs_avx512dq) ? draws_chosen : draws;
}
#endif

} // namespace

#if VQR_RUN_TIME_CHOICE && VQR_X86 && VQR_IFUNC
VQR_RESOLVER Draws *vqr_resolve_sample_draws(unsigned long hwcap)
{
    return choose_draws(hwcap);
}
extern "C" void vqr_sample_draws(const Lattice &, Next, void *, size_t, double *) noexcept
    __attribute__((ifunc("vqr_resolve_sample_draws")));
#endif

extern "C" VQR_EXPORT void vqr_sample_flat_array(uint64_t (*next)(void *state), void *state, size_t n,
                                                 double a, double b, double *x) noexcept
{
    double point;
    if (n == 0)
        return;
    if (point_or_nan(a, b, point)) {
        for (size_t i = 0; i < n; ++i)
            x[i] = point;
        return;
    }
#if VQR_RUN_TIME_CHOICE && VQR_X86 && VQR_IFUNC
    vqr_sample_draws(ordered_lattice(a, b), next, state, n, x);
#elif VQR_RUN_TIME_CHOICE && VQR_X86
    vqr::Once<Draws>::Chosen<choose_draws>::call(ordered_lattice(a, b), next, state, n, x);
#else
    draws(ordered_lattice(a, b), next, state, n, x);
#endif
}
