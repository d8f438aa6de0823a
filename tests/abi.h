// What the calling convention does to a returned double.
#ifndef VQR_TESTS_ABI_H
#define VQR_TESTS_ABI_H

// The 32-bit x86 ABI returns a double in an x87 register, and loading a
// signalling NaN there quiets it and raises "invalid": no function can hand
// one back. Everywhere else it comes back as passed.
#if defined(__i386__)
constexpr bool quiets_returned_snan = true;
#else
constexpr bool quiets_returned_snan = false;
#endif

#endif
