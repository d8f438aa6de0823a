#include <vqr/cdf.h>

#include <cmath>

#include "export.h"

// The weighted sum never forms b - a, so bounds of opposite sign near the
// largest double cannot overflow. The endpoints return a bound untouched.
extern "C" VQR_EXPORT double vqr_cdf_flat_Pinv(double P, double a, double b) noexcept
{
    if (P == 1)
        return b;
    if (P == 0)
        return a;
    const double w = 1 - P;
    const double t = P * b;
    return std::fma(w, a, t);
}
