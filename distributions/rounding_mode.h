// The rounding mode the caller's double arithmetic is in, for the code that
// rounds in integers.
#ifndef VQR_DISTRIBUTIONS_ROUNDING_MODE_H
#define VQR_DISTRIBUTIONS_ROUNDING_MODE_H

#include <fenv.h>

#if defined(__SSE2_MATH__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <xmmintrin.h>
#define VQR_MXCSR 1
#else
#define VQR_MXCSR 0
#endif

namespace vqr {

enum class Mode { nearest, downward, upward, toward_zero };

// Where double arithmetic is SSE2, the mode is MXCSR's, whatever the C
// library's fegetround reads (some read only the x87 control word).
inline Mode rounding_mode() noexcept
{
#if VQR_MXCSR
    switch ((_mm_getcsr() >> 13) & 3) {
    case 0:
        return Mode::nearest;
    case 1:
        return Mode::downward;
    case 2:
        return Mode::upward;
    default:
        return Mode::toward_zero;
    }
#else
    switch (fegetround()) {
    case FE_DOWNWARD:
        return Mode::downward;
    case FE_UPWARD:
        return Mode::upward;
    case FE_TOWARDZERO:
        return Mode::toward_zero;
    default:
        return Mode::nearest;
    }
#endif
}

} // namespace vqr

#endif
