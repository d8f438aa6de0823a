/* SPDX-License-Identifier: MIT */
// Put ahead of every source (-include) by a build that makes the choice of
// instruction set at the first call, as where the loader has no ifuncs.
#include "../distributions/dispatch/platform.h"
#undef VQR_IFUNC
#define VQR_IFUNC 0
