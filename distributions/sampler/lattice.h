// SPDX-License-Identifier: MIT
// What the sampler's array form for AVX-512DQ (draws_avx512dq.cpp) shares
// with the rest of the sampler (sample.cpp), which is compiled once: the
// lattice of a draw and the paths of the draws its first word leaves
// undecided.
#ifndef VQR_DISTRIBUTIONS_SAMPLER_LATTICE_H
#define VQR_DISTRIBUTIONS_SAMPLER_LATTICE_H

#include <stddef.h>
#include <stdint.h>

namespace vqr {
namespace sampler {

using Next = uint64_t (*)(void *);

struct Lattice {
    int64_t L;
    uint64_t W;
    int unit;              // log2 of u / 2^64: T's unit after one word
    bool fast;             // the subnormals' cells lie below 2^64 units
    uint64_t scale;        // u, for an exponent field
    int64_t least, beyond; // order keys of lo and hi
};

struct Drawn {
    double value;
    bool inside; // false where the lattice reaches past lo or hi and X did
};

// The rest of a draw on a fast lattice whose first word, `word`, leaves it
// undecided, the next words read from next.
Drawn undecided_draw(const Lattice &l, Next next, void *state, uint64_t word) noexcept;

// n draws on a fast lattice, as many scalar draws one after another.
void draws_avx512dq(const Lattice &l, Next next, void *state, size_t n, double *x) noexcept;

} // namespace sampler
} // namespace vqr

#endif
