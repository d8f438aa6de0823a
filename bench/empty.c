/* SPDX-License-Identifier: MIT */
/* The floor of a call through a shared library: same signature, no work. */
#if defined(_WIN32)
#define EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define EXPORT __attribute__((visibility("default")))
#else
#define EXPORT
#endif

EXPORT double vqr_bench_empty(double p, double a, double b)
{
    (void)a;
    (void)b;
    return p;
}
