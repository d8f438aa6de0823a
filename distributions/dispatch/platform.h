/* SPDX-License-Identifier: MIT */
// What the library needs to know about the processor, the compiler and the
// loader, said once:
//
//   VQR_FMA_INSTRUCTION  the target has a fused multiply-add instruction,
//                        and __builtin_fma compiles to it
//   VQR_RUN_TIME_CHOICE  it has none, but processors of the family may:
//                        the library carries builds that use it and one
//                        with its own fma (cmake/Builds.cmake), and
//                        chooses among them once, at run time (builds.cpp)
//   VQR_IFUNC            the loader makes that choice (GNU ifuncs: ELF and
//                        the GNU C library); elsewhere the library does, at
//                        the first call
//   VQR_X86, VQR_ARM32   the processor families with a run-time choice
//
// They describe the target a file is compiled for: in the builds for FMA
// or AVX, VQR_FMA_INSTRUCTION holds and VQR_RUN_TIME_CHOICE does not.
#ifndef VQR_DISTRIBUTIONS_PLATFORM_H
#define VQR_DISTRIBUTIONS_PLATFORM_H

#include <float.h>
#include <stdint.h> // defines __GLIBC__ where that is the C library

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define VQR_X86 1
#else
#define VQR_X86 0
#endif

#if defined(__arm__) && !defined(__aarch64__)
#define VQR_ARM32 1
#else
#define VQR_ARM32 0
#endif

// x86 from Haswell on (-mfma; AVX-512F has it too, and GCC's -mavx512f
// does not imply -mfma); 32-bit Arm from VFPv4 on; 64-bit Arm,
// PowerPC, z/Architecture and RISC-V with double-precision floating point
// always.
#if !defined(__GNUC__)
#define VQR_FMA_INSTRUCTION 0
#elif (VQR_X86 && (defined(__FMA__) || defined(__AVX512F__))) ||                                             \
    (VQR_ARM32 && defined(__ARM_FEATURE_FMA) && (__ARM_FP & 8)) || defined(__aarch64__) ||                   \
    defined(__powerpc__) || defined(__s390x__) ||                                                            \
    (defined(__riscv) && defined(__riscv_flen) && __riscv_flen >= 64)
#define VQR_FMA_INSTRUCTION 1
#else
#define VQR_FMA_INSTRUCTION 0
#endif

// Linux tells a 32-bit Arm program about VFPv4 in the auxiliary vector.
#if !VQR_FMA_INSTRUCTION && defined(__GNUC__) && (VQR_X86 || (VQR_ARM32 && defined(__linux__)))
#define VQR_RUN_TIME_CHOICE 1
#else
#define VQR_RUN_TIME_CHOICE 0
#endif

#if VQR_RUN_TIME_CHOICE && defined(__ELF__) && defined(__GLIBC__)
#define VQR_IFUNC 1
#else
#define VQR_IFUNC 0
#endif

// Every operation must round once, straight to double. Excess precision
// (the x87) would round twice; on 32-bit x86, build with SSE2 arithmetic.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != -1
#error "vqr needs double arithmetic without excess precision (-msse2 -mfpmath=sse on 32-bit x86)"
#endif

// The kernels are inlined even without optimization, so that the fast
// paths of each build's entries make no calls.
#if defined(__GNUC__)
#define VQR_KERNEL inline __attribute__((always_inline))
#else
#define VQR_KERNEL inline
#endif

// Paths out of line, once, and of those the rare ones, compiled for size.
#if defined(__GNUC__)
#define VQR_OUT_OF_LINE __attribute__((noinline))
#define VQR_COLD __attribute__((noinline, cold))
#else
#define VQR_OUT_OF_LINE
#define VQR_COLD
#endif

#endif
