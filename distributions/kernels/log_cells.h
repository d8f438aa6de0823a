/* SPDX-License-Identifier: MIT */
// The vector logarithm's cells (log_vector.h): a significand m in [c0,
// 2 c0), c0 = 0.70703125 = 0x1.6ap-1, falls in cell j = the nine bits of
// m - c0's encoding from bit 43 (cells of 2^-10 below 1, of 2^-9 from 1
// on). Each has r of at most 11 significant bits in [1/2, 2), so that
// m r - 1 is exact by one fused multiply-add, and -log(r) = t_hi + t_lo,
// t_hi a multiple of 2^-42; r is kept in t_hi's low twelve bits, zero in
// t_hi itself, as (r's encoding - 1/2's) / 2^42, so that a cell is one
// 16-byte load. The entries are in log_cells.cpp, made and checked cell by
// cell by tests/proofs/log_cells.py; data, defined once.
#ifndef VQR_DISTRIBUTIONS_LOG_CELLS_H
#define VQR_DISTRIBUTIONS_LOG_CELLS_H

#include <stdint.h>

namespace vqr {

struct LogCell {
    double t_hi_r, t_lo;
};

constexpr uint64_t log_cells_offset = 0x3fe6a00000000000; // c0's encoding
constexpr int log_cells_shift = 43;
constexpr unsigned log_cells_mask = 511;

extern const LogCell log_cells[512];

} // namespace vqr

#endif
