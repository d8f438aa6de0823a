/* SPDX-License-Identifier: MIT */
// The four rounding modes, in the order that the tests, the oracle's model
// and its vectors all list them. C and C++.
#ifndef VQR_TESTS_ROUNDING_H
#define VQR_TESTS_ROUNDING_H

#include <fenv.h>

typedef struct Mode {
    int round;
    const char *name;
} Mode;

enum { mode_count = 4 };
static const Mode modes[mode_count] = {
    {FE_TONEAREST, "to nearest"},
    {FE_DOWNWARD, "downward"},
    {FE_UPWARD, "upward"},
    {FE_TOWARDZERO, "toward zero"},
};

#endif
