// SPDX-License-Identifier: MIT
// The avx512 build's scalar forms of its own: P, Q and the density, whose
// steps round by their encoding (kernels/cdf_avx512.h); what those cannot
// decide, and every other function, is the fma build's (builds.cpp
// chooses function by function).
#include "builds/build.h"

namespace {
#include "kernels/cdf_avx512.h"
} // namespace

extern "C" vqr_scalar vqr_fma_cdf_flat_P, vqr_fma_cdf_flat_Q, vqr_fma_pdf_flat;

extern "C" double VQR_ENTRY(cdf_flat_P)(double x, double a, double b) noexcept
{
    const ::vqr::Rounded r = kernels::encoded::cdf(x, a, b, true);
    return __builtin_expect(kernels::decided(r), 1) ? r.value : vqr_fma_cdf_flat_P(x, a, b);
}

extern "C" double VQR_ENTRY(cdf_flat_Q)(double x, double a, double b) noexcept
{
    const ::vqr::Rounded r = kernels::encoded::cdf(x, a, b, false);
    return __builtin_expect(kernels::decided(r), 1) ? r.value : vqr_fma_cdf_flat_Q(x, a, b);
}

extern "C" double VQR_ENTRY(pdf_flat)(double x, double a, double b) noexcept
{
    const ::vqr::Rounded r = kernels::encoded::pdf(x, a, b);
    return __builtin_expect(kernels::decided(r), 1) ? r.value : vqr_fma_pdf_flat(x, a, b);
}

namespace {
template <class F> constexpr vqr_scalar *own = nullptr;
template <> constexpr vqr_scalar *own<kernels::Cdf<true>> = VQR_ENTRY(cdf_flat_P);
template <> constexpr vqr_scalar *own<kernels::Cdf<false>> = VQR_ENTRY(cdf_flat_Q);
template <> constexpr vqr_scalar *own<kernels::Pdf> = VQR_ENTRY(pdf_flat);
} // namespace

#define VQR_SLOT(name, command, arg, kernel, version, summary) own<kernels::kernel>,
extern "C" vqr_scalar *const VQR_TABLE(scalar)[vqr_function_count] = {VQR_FUNCTIONS(VQR_SLOT)};
