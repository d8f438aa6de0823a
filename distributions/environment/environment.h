/* SPDX-License-Identifier: MIT */
// The caller's floating-point environment, as far as it reaches into the
// library: the rounding mode, the exception flags, and the controls that
// would change results or stop a computation halfway (flush-to-zero and
// denormals-are-zero, unmasked traps). Where each lives:
//
//   x86, SSE2 arithmetic   MXCSR: mode, flags, FTZ, DAZ, trap masks
//   AArch64                FPCR: mode, FZ (and FIZ, AH), trap enables;
//                          FPSR: flags
//   32-bit Arm with VFP    FPSCR: mode, flags, FZ, trap enables
//   elsewhere              <fenv.h>; there is no flush-to-zero control
//                          that compilers set (PowerPC's non-IEEE mode,
//                          FPSCR[NI], is not looked at)
//
// Flags are sets of FE_* bits, which on the first three are the status
// bits' own positions.
#ifndef VQR_DISTRIBUTIONS_ENVIRONMENT_H
#define VQR_DISTRIBUTIONS_ENVIRONMENT_H

#include <fenv.h>
#include <string.h>

#include "core/binary64.h"
#include "core/mode.h"

#if defined(__SSE2_MATH__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <xmmintrin.h>
#define VQR_MXCSR 1
#else
#define VQR_MXCSR 0
#endif

#if defined(__GNUC__) && defined(__aarch64__)
#define VQR_FPCR 1
#else
#define VQR_FPCR 0
#endif

#if defined(__GNUC__) && defined(__arm__) && !defined(__aarch64__) && defined(__ARM_FP) &&                   \
    !defined(__SOFTFP__)
#define VQR_FPSCR 1
#else
#define VQR_FPSCR 0
#endif

namespace vqr {

#if VQR_MXCSR
// Read and written as volatile operations: the compiler may otherwise take
// two reads for one, or move arithmetic across a write.
inline unsigned get_csr() noexcept
{
#if defined(__GNUC__)
    unsigned v;
    __asm__ volatile("stmxcsr %0" : "=m"(v));
    return v;
#else
    return _mm_getcsr();
#endif
}

inline void set_csr(unsigned v) noexcept
{
#if defined(__GNUC__)
    __asm__ volatile("ldmxcsr %0" : : "m"(v));
#else
    _mm_setcsr(v);
#endif
}
#endif

constexpr int all_flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;

#if VQR_MXCSR
static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08 && FE_UNDERFLOW == 0x10 &&
                  FE_INEXACT == 0x20,
              "MXCSR's flag bits");
#elif VQR_FPCR || VQR_FPSCR
static_assert(FE_INVALID == 1 && FE_DIVBYZERO == 2 && FE_OVERFLOW == 4 && FE_UNDERFLOW == 8 &&
                  FE_INEXACT == 16,
              "FPSR's flag bits");
#endif

// The processor's control and status, read at once where one register
// holds both.
struct Environment {
#if VQR_MXCSR
    static constexpr unsigned flush = 0x8040, masks = 0x1f80, mode = 0x6000;
    unsigned csr;
    static Environment read() noexcept
    {
        return {get_csr()};
    }
    bool flushes() const noexcept
    {
        return (csr & flush) != 0;
    }
    bool plain() const noexcept
    {
        return (csr & (flush | masks)) == masks;
    }
    int flags() const noexcept
    {
        return static_cast<int>(csr) & all_flags;
    }
#elif VQR_FPCR
    // FZ, and FEAT_AFP's FIZ and AH; IOE, DZE, OFE, UFE, IXE and IDE.
    static constexpr unsigned long flush = (1ul << 24) | 3, traps = 0x9f00;
    unsigned long cr, sr;
    static unsigned long control() noexcept
    {
        unsigned long v;
        __asm__ volatile("mrs %0, fpcr" : "=r"(v));
        return v;
    }
    static unsigned long status() noexcept
    {
        unsigned long v;
        __asm__ volatile("mrs %0, fpsr" : "=r"(v));
        return v;
    }
    static Environment read() noexcept
    {
        return {control(), status()};
    }
    bool flushes() const noexcept
    {
        return (cr & flush) != 0;
    }
    bool plain() const noexcept
    {
        return (cr & (flush | traps)) == 0;
    }
    int flags() const noexcept
    {
        return static_cast<int>(sr) & all_flags;
    }
#elif VQR_FPSCR
    static constexpr unsigned flush = 1u << 24, traps = 0x9f00;
    unsigned scr;
    static unsigned word() noexcept
    {
        unsigned v;
        __asm__ volatile("vmrs %0, fpscr" : "=r"(v));
        return v;
    }
    static Environment read() noexcept
    {
        return {word()};
    }
    bool flushes() const noexcept
    {
        return (scr & flush) != 0;
    }
    bool plain() const noexcept
    {
        return (scr & (flush | traps)) == 0;
    }
    int flags() const noexcept
    {
        return static_cast<int>(scr) & all_flags;
    }
#else
    int raised, enabled;
    static Environment read() noexcept
    {
        return {fetestexcept(all_flags), trap_enables()};
    }
    // PowerPC's FPSCR is read directly: the C library's fegetexcept may
    // use mffsl, which emulators of older processors reject.
    static int trap_enables() noexcept
    {
#if defined(__GNUC__) && defined(__powerpc__) && !defined(_SOFT_FLOAT)
        const double scr = __builtin_mffs();
        unsigned long long u;
        memcpy(&u, &scr, sizeof u);
        return static_cast<int>(u & 0xf8); // VE, OE, UE, ZE, XE
#elif defined(__GLIBC__)
        return fegetexcept();
#else
        return 0;
#endif
    }
    bool flushes() const noexcept
    {
        return false;
    }
    bool plain() const noexcept
    {
        return enabled == 0;
    }
    int flags() const noexcept
    {
        return raised;
    }
#endif
};

// Where the flags are not `want`, makes them `want`, setting and clearing
// bits without arithmetic: for an environment with every trap masked.
inline void settle_flags(int want) noexcept
{
#if VQR_MXCSR
    const unsigned csr = get_csr();
    if ((static_cast<int>(csr) & all_flags) != want)
        set_csr((csr & ~static_cast<unsigned>(all_flags)) | static_cast<unsigned>(want));
#elif VQR_FPCR
    const unsigned long sr = Environment::status();
    if ((static_cast<int>(sr) & all_flags) != want) {
        const unsigned long v =
            (sr & ~static_cast<unsigned long>(all_flags)) | static_cast<unsigned long>(want);
        __asm__ volatile("msr fpsr, %0" : : "r"(v));
    }
#elif VQR_FPSCR
    const unsigned scr = Environment::word();
    if ((static_cast<int>(scr) & all_flags) != want) {
        const unsigned v = (scr & ~static_cast<unsigned>(all_flags)) | static_cast<unsigned>(want);
        __asm__ volatile("vmsr fpscr, %0" : : "r"(v));
    }
#else
    const int now = fetestexcept(all_flags);
    if (now != want) {
        feclearexcept(now & ~want);
        feraiseexcept(want & ~now);
    }
#endif
}

// Raises the flags by operations that raise them, so that an unmasked trap
// is taken as a correctly rounded operation would take it.
inline void raise_flags(int flags) noexcept
{
    volatile double zero = 0, one = 1, tiny = 0x1p-1022, huge = 0x1p1023, r;
    if (flags & FE_INVALID)
        r = zero / zero;
    if (flags & FE_DIVBYZERO)
        r = one / zero;
    if (flags & FE_OVERFLOW)
        r = huge * huge;
    if (flags & FE_UNDERFLOW)
        r = tiny * tiny;
    if (flags & FE_INEXACT)
        r = one + tiny;
    (void)r;
}

inline Mode rounding_mode() noexcept
{
#if VQR_MXCSR
    // MXCSR's, whatever the C library's fegetround reads (some read only
    // the x87 control word).
    switch ((get_csr() >> 13) & 3) {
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

// Rounding in integers: whether a value truncated toward zero, with the
// part discarded as rest says, rounds away from zero in the mode (odd: the
// truncated value's last bit, for ties to even); and the value an overflow
// gives.
enum class Rest { none, below_half, half, above_half }; // 0 to 3, in that order

inline bool rounds_away(Mode mode, bool negative, Rest rest, bool odd) noexcept
{
    switch (mode) {
    case Mode::nearest:
        return rest == Rest::above_half || (rest == Rest::half && odd);
    case Mode::downward:
        return negative && rest != Rest::none;
    case Mode::upward:
        return !negative && rest != Rest::none;
    default:
        return false;
    }
}

inline double overflowed(Mode mode, bool negative) noexcept
{
    const bool infinite = mode == Mode::nearest || mode == (negative ? Mode::downward : Mode::upward);
    return double_of((negative ? sign_bit : 0) | (infinite ? 0x7ff0000000000000 : 0x7fefffffffffffff));
}

// Where the value is, the arithmetic that made it is done: values cross the
// edges of the scopes below through keep(), and memory through fence(),
// because the compiler does not order floating-point arithmetic against
// changes of the environment. A double stays in its register.
template <class T> inline void keep(T &value) noexcept
{
#if defined(__GNUC__)
    __asm__ volatile("" : "+m"(value));
#else
    (void)value;
#endif
}

inline void keep(double &value) noexcept
{
    // (Clang 14 can lose the value of a register operand here: in memory.)
#if defined(__GNUC__) && !defined(__clang__) && VQR_MXCSR
    __asm__ volatile("" : "+x"(value));
#elif defined(__GNUC__) && !defined(__clang__) && (VQR_FPCR || VQR_FPSCR)
    __asm__ volatile("" : "+w"(value));
#elif defined(__GNUC__)
    __asm__ volatile("" : "+m"(value));
#else
    (void)value;
#endif
}

inline void fence() noexcept
{
#if defined(__GNUC__)
    __asm__ volatile("" : : : "memory");
#endif
}

// Round-to-nearest from construction to destruction, then the caller's mode
// again; the exception flags raised in between stay raised.
class ToNearest {
public:
    ToNearest() noexcept
    {
#if VQR_MXCSR
        saved_ = get_csr();
        if (saved_ & Environment::mode)
            set_csr(saved_ & ~Environment::mode);
#else
        saved_ = fegetround();
        if (saved_ != FE_TONEAREST)
            fesetround(FE_TONEAREST);
#endif
    }
    ~ToNearest()
    {
#if VQR_MXCSR
        if (saved_ & Environment::mode)
            set_csr(saved_ | (get_csr() & 0x3f));
#else
        if (saved_ != FE_TONEAREST)
            fesetround(saved_);
#endif
    }
    ToNearest(const ToNearest &) = delete;
    ToNearest &operator=(const ToNearest &) = delete;

private:
#if VQR_MXCSR
    unsigned saved_;
#else
    int saved_;
#endif
};

// No flushing of subnormals from construction to destruction, where the
// caller's environment flushes them, the caller's mode and traps kept; then
// the caller's controls again, with the flags raised in between.
class Unflushed {
public:
    explicit Unflushed(Environment caller) noexcept : caller_(caller)
    {
        if (__builtin_expect(!caller.flushes(), 1))
            return;
#if VQR_MXCSR
        set_csr(caller.csr & ~Environment::flush);
#elif VQR_FPCR
        set_control(caller.cr & ~Environment::flush);
#elif VQR_FPSCR
        set_word(caller.scr & ~Environment::flush);
#endif
        fence();
    }
    ~Unflushed()
    {
        if (__builtin_expect(!caller_.flushes(), 1))
            return;
        fence();
#if VQR_MXCSR
        set_csr(caller_.csr | (get_csr() & 0x3f));
#elif VQR_FPCR
        set_control(caller_.cr);
#elif VQR_FPSCR
        set_word(caller_.scr | (Environment::word() & all_flags));
#endif
    }
    Unflushed(const Unflushed &) = delete;
    Unflushed &operator=(const Unflushed &) = delete;

private:
#if VQR_FPCR
    static void set_control(unsigned long v) noexcept
    {
        __asm__ volatile("msr fpcr, %0" : : "r"(v));
    }
#elif VQR_FPSCR
    static void set_word(unsigned v) noexcept
    {
        __asm__ volatile("vmsr fpscr, %0" : : "r"(v));
    }
#endif
    Environment caller_;
};

// Every trap masked, nothing flushed and no flag raised from construction
// to destruction, the caller's mode kept; then the caller's environment
// again, exactly as it was, and raise() adds the flags due.
class Held {
public:
    explicit Held(Environment caller) noexcept : caller_(caller)
    {
#if VQR_MXCSR
        set_csr((caller.csr & Environment::mode) | Environment::masks);
#elif VQR_FPCR
        __asm__ volatile("msr fpcr, %0" : : "r"(caller.cr & ~(Environment::flush | Environment::traps)));
        __asm__ volatile("msr fpsr, %0" : : "r"(caller.sr & ~static_cast<unsigned long>(all_flags)));
#elif VQR_FPSCR
        const unsigned v = caller.scr & ~(Environment::flush | Environment::traps | all_flags);
        __asm__ volatile("vmsr fpscr, %0" : : "r"(v));
#else
        feholdexcept(&saved_);
#endif
        fence();
    }
    void restore_and_raise(int flags) noexcept
    {
        fence();
#if VQR_MXCSR
        set_csr(caller_.csr);
#elif VQR_FPCR
        __asm__ volatile("msr fpsr, %0" : : "r"(caller_.sr));
        __asm__ volatile("msr fpcr, %0" : : "r"(caller_.cr));
#elif VQR_FPSCR
        __asm__ volatile("vmsr fpscr, %0" : : "r"(caller_.scr));
#else
        fesetenv(&saved_);
#endif
        raise_flags(flags);
    }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

private:
    Environment caller_;
#if !VQR_MXCSR && !VQR_FPCR && !VQR_FPSCR
    fenv_t saved_;
#endif
};

} // namespace vqr

#endif
