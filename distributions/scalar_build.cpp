// One build of the scalar functions (builds.h), with the fused
// multiply-add of the instruction set it is compiled for: the processor's
// where that has one, else the library's own.
#include "build.h"

#define VQR_SCALAR(name, command, arg, kernel, version, summary)                                             \
    extern "C" double VQR_ENTRY(name)(double arg, double a, double b) noexcept                               \
    {                                                                                                        \
        return kernels::kernel::eval<kernels::baseline_fma>(arg, a, b);                                      \
    }
VQR_FUNCTIONS(VQR_SCALAR)

#define VQR_SLOT(name, command, arg, kernel, version, summary) VQR_ENTRY(name),
extern "C" vqr_scalar *const VQR_TABLE(scalar)[vqr_function_count] = {VQR_FUNCTIONS(VQR_SLOT)};
