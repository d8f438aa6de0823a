/* SPDX-License-Identifier: MIT */
/* Compiled as every C and C++ standard, with warnings as errors, after
   macros of the program's named as the comments name the parameters. */
#define P 1
#define Q 1
#define x 1
#define x0 1
#define x1 1
#define a 1
#define b 1
#define n 1
#define out 1
#define next 1
#define state 1
#include <vqr/flat.h>
#include <vqr/flat.h> /* the include guard holds */

#if defined(__cplusplus) && __cplusplus >= 201103L
#include "../distributions/api/functions.h"
#define NOEXCEPT(NAME, ...)                                                                                  \
    static_assert(noexcept(vqr_##NAME(0, 0, 0)), #NAME " is noexcept");                                      \
    static_assert(noexcept(vqr_##NAME##_array(nullptr, 0, 0, 0, nullptr)), #NAME "_array is noexcept");
VQR_FUNCTIONS(NOEXCEPT)
#define INTERVAL_NOEXCEPT(NAME, ...)                                                                         \
    static_assert(noexcept(vqr_##NAME(0, 0, 0, 0)), #NAME " is noexcept");                                   \
    static_assert(noexcept(vqr_##NAME##_array(nullptr, nullptr, 0, 0, 0, nullptr)),                          \
                  #NAME "_array is noexcept");
VQR_INTERVALS(INTERVAL_NOEXCEPT)
#endif

#ifdef VQR_NOEXCEPT_
#error "the header leaks its helper macro"
#endif

typedef double (*quantile)(double, double, double);

quantile header_check_functions(int upper);
quantile header_check_functions(int upper)
{
    return upper ? vqr_cdf_flat_Qinv : vqr_cdf_flat_Pinv;
}
