/* SPDX-License-Identifier: MIT */
// The logarithm's table: for the significand's interval i (log.h), r ~ 1 /
// its midpoint and -log(r) = t_hi + t_lo to 2^-106 of t_hi. Its entries
// are in log_table.cpp, made by tests/proofs/log_table.py; it is data, the
// same for every build, and so defined once.
#ifndef VQR_DISTRIBUTIONS_LOG_TABLE_H
#define VQR_DISTRIBUTIONS_LOG_TABLE_H

namespace vqr {

struct LogEntry {
    double r, t_hi, t_lo;
};

constexpr int log_halved = 106;

extern const LogEntry log_table[256];

} // namespace vqr

#endif
