/* SPDX-License-Identifier: MIT */
// What the calling convention does to a returned double. C and C++.
#ifndef VQR_TESTS_ABI_H
#define VQR_TESTS_ABI_H

// The 32-bit x86 ABI returns a double in an x87 register, and loading a
// signalling NaN there quiets it and raises "invalid": no function can hand
// one back. Everywhere else it comes back as passed.
#if defined(__i386__)
#define VQR_QUIETS_RETURNED_SNAN 1
#else
#define VQR_QUIETS_RETURNED_SNAN 0
#endif
static const int quiets_returned_snan = VQR_QUIETS_RETURNED_SNAN;

#endif
