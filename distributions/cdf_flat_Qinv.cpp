#include <vqr/cdf.h>

#include <cmath>

#include "export.h"

// Q is weighted as given: forming P = 1 - Q first would round it, and for Q
// near 0 lose most of its digits.
extern "C" VQR_EXPORT double vqr_cdf_flat_Qinv(double Q, double a, double b) noexcept
{
    if (Q == 0)
        return b;
    if (Q == 1)
        return a;
    const double w = 1 - Q;
    const double t = w * b;
    return std::fma(Q, a, t);
}
