// One build of the array forms (builds.h). The portable builds have every
// function, in loops that the compiler vectorizes for their instruction
// set; the AVX2 and AVX-512 builds have hand-written loops for some, and
// the choice takes the others from a build further down the list.
#include "build.h"

namespace {
namespace vqr {

template <class F> struct Portable {
    static VQR_KERNEL void run(const double *x, size_t n, double a, double b, double *out) noexcept
    {
        elementwise<F, baseline_fma>(x, n, a, b, out);
    }
};

template <bool lower> struct Portable<Quantile<lower>> {
    static VQR_KERNEL void run(const double *p, size_t n, double a, double b, double *x) noexcept
    {
        array_portable<lower, baseline_fma>(p, n, a, b, x);
    }
};

// The table's entry for function f: this build's own, or none.
template <int f> constexpr vqr_array *own = nullptr;

} // namespace vqr
} // namespace

// The entry vqr_B_NAME_array, running loop (in kernels::).
#define VQR_ARRAY(name, loop)                                                                                \
    extern "C" void VQR_ENTRY(name##_array)(const double *x, size_t n, double a, double b,                   \
                                            double *out) noexcept                                            \
    {                                                                                                        \
        kernels::loop(x, n, a, b, out);                                                                      \
    }                                                                                                        \
    namespace {                                                                                              \
    template <> constexpr vqr_array *vqr::own<vqr_index_##name> = VQR_ENTRY(name##_array);                   \
    }

#if defined(VQR_BUILD_avx512)
VQR_ARRAY(cdf_flat_Pinv, array_avx512<true>)
VQR_ARRAY(cdf_flat_Qinv, array_avx512<false>)
#elif defined(VQR_BUILD_avx2)
VQR_ARRAY(cdf_flat_Pinv, array_avx2<true>)
VQR_ARRAY(cdf_flat_Qinv, array_avx2<false>)
VQR_ARRAY(cdf_flat_P, correctly_rounded_array<kernels::Avx2Loop<true>>)
VQR_ARRAY(cdf_flat_Q, correctly_rounded_array<kernels::Avx2Loop<false>>)
#else
#define VQR_PORTABLE(name, command, arg, kernel, version, summary)                                           \
    VQR_ARRAY(name, Portable<kernels::kernel>::run)
VQR_FUNCTIONS(VQR_PORTABLE)
#endif

#define VQR_SLOT(name, command, arg, kernel, version, summary) kernels::own<vqr_index_##name>,
extern "C" vqr_array *const VQR_TABLE(array)[vqr_function_count] = {VQR_FUNCTIONS(VQR_SLOT)};
