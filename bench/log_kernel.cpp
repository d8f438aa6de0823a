// The logarithm kernel (log.h) on log P = log((x - a) / (b - a)) for x
// inside (a, b), as a function of the library would call it: the plain
// path, then the careful one with the flags due settled in the caller's
// environment. Built under the library's floating-point contract, once for
// each kind of product (VQR_BENCH_LOG names it).
#include "log.h"

extern "C" double VQR_BENCH_LOG(double x, double a, double b) noexcept
{
    const vqr::Rounded plain = vqr::log_quotient_plain<vqr::baseline_fma>(x, a, b, a, b, x, false);
    if (__builtin_expect(plain.flags != vqr::undecided, 1))
        return plain.value;
    const vqr::Environment caller = vqr::Environment::read();
    const vqr::Rounded r = vqr::log_quotient<vqr::baseline_fma>(x, a, b, a, b, x, false);
    vqr::settle_flags(caller.flags() | r.flags);
    return r.value;
}
