/* SPDX-License-Identifier: MIT */
// The exponential's table: 2^(j/64) = t_hi + t_lo to 2^-106 of itself, for
// j < 64 (exp.h). Its entries are in exp_table.cpp, made by
// tests/proofs/exp_table.py; it is data, the same for every build, and so
// defined once.
#ifndef VQR_DISTRIBUTIONS_EXP_TABLE_H
#define VQR_DISTRIBUTIONS_EXP_TABLE_H

namespace vqr {

struct ExpEntry {
    double t_hi, t_lo;
};

extern const ExpEntry exp_table[64];

} // namespace vqr

#endif
