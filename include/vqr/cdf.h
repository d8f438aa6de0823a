/* SPDX-License-Identifier: MIT */
/* The name this header had in vqr 1.0 and 1.1; vqr/flat.h declares the
   same functions. */
#include <vqr/flat.h>
