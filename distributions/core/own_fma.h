/* SPDX-License-Identifier: MIT */
// The library's own fused multiply-add, for processors without the
// instruction: x * y + z rounded once, in the caller's rounding mode, as
// IEEE 754 fusedMultiplyAdd gives it (gradual underflow, overflow, signed
// zeros, infinities and NaN included). No C library's fma is trusted with
// this: some are not correctly rounded. Internal to the library (hidden in
// the shared one); declared for C too, for its test.
#ifndef VQR_DISTRIBUTIONS_OWN_FMA_H
#define VQR_DISTRIBUTIONS_OWN_FMA_H

#ifdef __cplusplus
extern "C" double vqr_own_fma(double x, double y, double z) noexcept;
#else
double vqr_own_fma(double x, double y, double z);
#endif

#endif
