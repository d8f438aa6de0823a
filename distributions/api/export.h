/* SPDX-License-Identifier: MIT */
// Marks a definition as part of the shared library's interface. Everything
// else is compiled with hidden visibility, and a static build exports nothing.
#ifndef VQR_DISTRIBUTIONS_EXPORT_H
#define VQR_DISTRIBUTIONS_EXPORT_H

#if !defined(VQR_SHARED_BUILD)
#define VQR_EXPORT
#elif defined(_WIN32)
#define VQR_EXPORT __declspec(dllexport)
#else
#define VQR_EXPORT __attribute__((visibility("default")))
#endif

#endif
