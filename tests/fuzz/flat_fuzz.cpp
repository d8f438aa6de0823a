// libFuzzer target: any 25 bytes are three doubles and a rounding mode;
// as (probability, a, b) the quantiles, and as (x, a, b) the CDFs and the
// density, must give the MPFR model's bits.
#include <vqr/flat.h>

#include <cfenv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../bits.h"
#include "model.h"

namespace {

void compare(const char *name, double got, oracle::Result want, double p, double a, double b, int mode)
{
    if (want.any_nan ? is_nan(bits(got)) : bits(got) == want.bits)
        return;
    std::fprintf(stderr, "%s(%a, %a, %a) rounding %s: got %a (%016" PRIx64 "), want %016" PRIx64 "%s\n", name,
                 p, a, b, modes[mode].name, got, bits(got), want.bits, want.any_nan ? " (any NaN)" : "");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3 * sizeof(double) + 1)
        return 0;
    double v[3];
    std::memcpy(v, data, sizeof v);
    const int mode = data[sizeof v] % mode_count;
    const auto r = static_cast<oracle::Rounding>(mode);

    std::fesetround(modes[mode].round);
    const double got[] = {vqr_cdf_flat_Pinv(v[0], v[1], v[2]), vqr_cdf_flat_Qinv(v[0], v[1], v[2]),
                          vqr_cdf_flat_P(v[0], v[1], v[2]), vqr_cdf_flat_Q(v[0], v[1], v[2]),
                          vqr_pdf_flat(v[0], v[1], v[2])};
    std::fesetround(FE_TONEAREST);

    const char *const names[] = {"Pinv", "Qinv", "P", "Q", "pdf"};
    oracle::Result (*const model[])(double, double, double, oracle::Rounding) = {
        oracle::Pinv, oracle::Qinv, oracle::P, oracle::Q, oracle::pdf};
    for (int f = 0; f < 5; ++f)
        compare(names[f], got[f], model[f](v[0], v[1], v[2], r), v[0], v[1], v[2], mode);
    return 0;
}
