// SPDX-License-Identifier: MIT
// The sampler's array form with AVX-512F and DQ, on fast lattices: the
// first-word draw of sample.cpp eight words at a time, the same draws from
// the same words. Only integer operations and conversions with their
// rounding in the instruction and exceptions suppressed: nothing depends
// on the floating-point environment or raises.
//
// A block of words is read first. That reads no word the scalar draws
// would not: each draw reads at least one word, so the n draws left read
// at least n, and a block is never longer. Lane k holds the draw that
// starts at word k of the block, if its first word decides it. Draws go in
// order: a decided lane is a draw (in [lo, hi), as in sample.cpp); an
// undecided lane continues on the block's next words (then the
// generator's) in sample.cpp, and the draws go on at the lane after the
// last word it read.
#include <immintrin.h>

#include "sampler/lattice.h"

namespace {

using vqr::sampler::Drawn;
using vqr::sampler::Lattice;
using vqr::sampler::Next;

struct Buffered {
    const uint64_t *word, *end;
    Next next;
    void *state;
};

uint64_t buffered(void *p) noexcept
{
    Buffered &b = *static_cast<Buffered *>(p);
    return b.word != b.end ? *b.word++ : b.next(b.state);
}

inline __m512i wide(uint64_t x) noexcept
{
    return _mm512_set1_epi64(static_cast<long long>(x));
}

// The lattice's constants in every lane.
struct Lanes {
    __m512i W, w0, w1, L, scale, limit;
    explicit Lanes(const Lattice &l) noexcept
        : W(wide(l.W)), w0(wide(l.W & 0xffffffff)), w1(wide(l.W >> 32)), L(wide(static_cast<uint64_t>(l.L))),
          scale(wide(l.scale)), limit(wide(~(l.W - 1)))
    {
    }
};

// The draws that start at each of the eight words, where the word
// decides them.
struct Eight {
    __m512d value;
    unsigned decided;
};

inline Eight eight(const Lanes &c, __m512i word) noexcept
{
    const __m512i low32 = wide(0xffffffff), high = _mm512_srli_epi64(word, 32);
    // W w = hi 2^64 + lo, hi from four 32-bit products.
    const __m512i p00 = _mm512_mul_epu32(word, c.w0), p01 = _mm512_mul_epu32(word, c.w1),
                  p10 = _mm512_mul_epu32(high, c.w0), p11 = _mm512_mul_epu32(high, c.w1);
    const __m512i middle =
        _mm512_add_epi64(_mm512_add_epi64(_mm512_srli_epi64(p00, 32), _mm512_and_si512(p01, low32)),
                         _mm512_and_si512(p10, low32));
    const __m512i lo = _mm512_mullo_epi64(word, c.W);
    const __m512i hi =
        _mm512_add_epi64(_mm512_add_epi64(_mm512_add_epi64(p11, c.L), _mm512_srli_epi64(middle, 32)),
                         _mm512_add_epi64(_mm512_srli_epi64(p01, 32), _mm512_srli_epi64(p10, 32)));
    // Where |hi| >= 2^52, hi converted downward is hi with its bits below
    // the cell cleared, the double at or below it, and the interval
    // crosses a cell boundary where the low word carries and hi + 1 lies
    // in the next cell.
    const __mmask8 big = _mm512_cmpge_epu64_mask(_mm512_add_epi64(hi, wide(uint64_t(1) << 52)),
                                                 wide(uint64_t(1) << 53)); // hi >= 2^52 or ~hi >= 2^52
    const __m512i d =
        _mm512_castpd_si512(_mm512_cvt_roundepi64_pd(hi, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    const __m512i above = _mm512_castpd_si512(
        _mm512_cvt_roundepi64_pd(_mm512_add_epi64(hi, wide(1)), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    const __mmask8 across = _mm512_mask_cmpneq_epi64_mask(_mm512_cmpgt_epu64_mask(lo, c.limit), d, above);
    return {_mm512_castsi512_pd(_mm512_add_epi64(d, c.scale)), big & ~across & 0xffu};
}

} // namespace

void vqr::sampler::draws_avx512dq(const Lattice &l, Next next, void *state, size_t n, double *x) noexcept
{
    enum { block = 32 };
    alignas(64) uint64_t w[block];
    alignas(64) double v[block];
    unsigned char decided[block / 8];
    const Lanes c(l);
    double *const end = x + n;
    while (x != end) {
        const size_t m = static_cast<size_t>(end - x) < block ? static_cast<size_t>(end - x) : block;
        // Whole vectors of draws while they last, each vector's words read
        // a vector ahead; from the first vector with an undecided lane on,
        // the lanes are kept for the draws one at a time.
        size_t k = 0, read = 0, from = block;
        for (;; k += 8) {
            for (const size_t ahead = m < k + 16 ? m : k + 16; read < ahead; ++read)
                w[read] = next(state);
            if (k >= read)
                break;
            const unsigned valid = read - k >= 8 ? 0xffu : (1u << (read - k)) - 1;
            const Eight e = eight(c, _mm512_maskz_load_epi64(static_cast<__mmask8>(valid), w + k));
            if (from == block && e.decided == 0xff && valid == 0xff) {
                _mm512_storeu_pd(x, e.value);
                x += 8;
                continue;
            }
            from = from < k ? from : k;
            _mm512_store_pd(v + k, e.value);
            decided[k / 8] = static_cast<unsigned char>(e.decided);
        }
        for (k = from; k < read;) {
            const size_t j = k / 8;
            const unsigned read_here = read - 8 * j >= 8 ? 0xffu : (1u << (read - 8 * j)) - 1;
            const unsigned left = (0xffu << (k % 8)) & read_here, undecided = ~decided[j] & left;
            const unsigned take = undecided ? ((undecided & -undecided) - 1) & left : left;
            _mm512_mask_storeu_pd(
                x, static_cast<__mmask8>((1u << __builtin_popcount(take)) - 1),
                _mm512_maskz_compress_pd(static_cast<__mmask8>(take), _mm512_load_pd(v + 8 * j)));
            x += __builtin_popcount(take);
            if (!undecided) {
                k = 8 * j + 8;
                continue;
            }
            const size_t i = 8 * j + static_cast<size_t>(__builtin_ctz(undecided));
            Buffered b = {w + i + 1, w + read, next, state};
            const Drawn y = vqr::sampler::undecided_draw(l, buffered, &b, w[i]);
            if (y.inside)
                *x++ = y.value;
            k = static_cast<size_t>(b.word - w);
        }
    }
}
