// The rounding mode the caller's double arithmetic is in, for the code that
// rounds in integers, and a scope of round-to-nearest for the code whose
// exactness rests on it.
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

// Round-to-nearest from construction to destruction, then the caller's mode
// again; the exception flags raised in between stay raised. Values must
// cross the scope's edges through keep(): the compiler does not order
// floating-point arithmetic against mode changes by itself.
class ToNearest {
public:
    ToNearest() noexcept
    {
#if VQR_MXCSR
        saved_ = _mm_getcsr();
        if (saved_ & mode_bits)
            _mm_setcsr(saved_ & ~mode_bits);
#else
        saved_ = fegetround();
        if (saved_ != FE_TONEAREST)
            fesetround(FE_TONEAREST);
#endif
    }
    ~ToNearest()
    {
#if VQR_MXCSR
        if (saved_ & mode_bits)
            _mm_setcsr(saved_ | (_mm_getcsr() & flag_bits));
#else
        if (saved_ != FE_TONEAREST)
            fesetround(saved_);
#endif
    }
    ToNearest(const ToNearest &) = delete;
    ToNearest &operator=(const ToNearest &) = delete;

    // Where the value is, the arithmetic that made it is done.
    template <class T> static void keep(T &value) noexcept
    {
#if defined(__GNUC__)
        __asm__ volatile("" : "+m"(value));
#else
        (void)value;
#endif
    }

private:
#if VQR_MXCSR
    static constexpr unsigned mode_bits = 3u << 13, flag_bits = 0x3f;
    unsigned saved_;
#else
    int saved_;
#endif
};

} // namespace vqr

#endif
