#include <vqr/flat.h>

#include "cdf.h"
#include "export.h"
#include "flat_scalar.h"

#if VQR_IFUNC
VQR_RESOLVER vqr::Scalar *vqr_resolve_pdf(unsigned long hwcap)
{
    return vqr::choose_scalar<vqr::Pdf>(hwcap);
}
extern "C" VQR_EXPORT double vqr_pdf_flat(double x, double a, double b) noexcept
    __attribute__((ifunc("vqr_resolve_pdf")));
#else
extern "C" VQR_EXPORT double vqr_pdf_flat(double x, double a, double b) noexcept
{
    return vqr::scalar<vqr::Pdf>(x, a, b);
}
#endif
