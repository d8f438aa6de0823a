/* SPDX-License-Identifier: MIT */
// The rounding modes, apart from the environment's code, so that what the
// builds call out of line can take one (log_exact.h, moments_exact.h).
#ifndef VQR_DISTRIBUTIONS_MODE_H
#define VQR_DISTRIBUTIONS_MODE_H

namespace vqr {

enum class Mode { nearest, downward, upward, toward_zero };

} // namespace vqr

#endif
