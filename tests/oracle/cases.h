/* SPDX-License-Identifier: MIT */
// Seeded, stratified inputs: a pair of bounds and a run of probabilities
// that share it. Each draw picks a kind of bound pair and, for every
// probability, a kind of probability, so that rare regions (near the
// endpoints, subnormal, non-finite, the ends of the exponent range) are
// reached as often as ordinary ones.
#ifndef VQR_TESTS_ORACLE_CASES_H
#define VQR_TESTS_ORACLE_CASES_H

#include <cstdint>
#include <vector>

namespace oracle {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next(); // splitmix64
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    double unit(); // uniform in (0, 1), on the grid of 2^-53

private:
    std::uint64_t state_;
};

// Bounds, and the first arguments that share them: probabilities, or for
// the CDFs and the density the variates x.
struct Group {
    double a, b;
    std::vector<double> first;
};

Group draw_group(Random &random);

// Bounds and variates for the CDFs and the density, with the hard cases
// for a quotient of differences: x a few ulps from a bound, widths that
// overflow or are subnormal, quotients that are exact, that lie a hair from
// a double, or that are ties between subnormals.
Group draw_cdf_group(Random &random);
double draw_probability(Random &random);

// Bounds as for either kind above, and log-probabilities for the
// quantiles of log-probabilities, with their hard cases.
Group draw_log_quantile_group(Random &random);
double draw_bound(Random &random);

// Operands of a fused multiply-add, with the hard cases for one:
// cancellation, ties, underflow, overflow, subnormal and special values.
struct Triple {
    double x, y, z;
};
Triple draw_triple(Random &random);

} // namespace oracle

#endif
