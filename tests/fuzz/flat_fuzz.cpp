// SPDX-License-Identifier: MIT
// libFuzzer target: any 25 bytes are three doubles and a rounding mode;
// every function of the library's table must give its MPFR model's bits
// (as (probability, a, b) the quantiles, as (x, a, b) the others). Eight
// more are a fourth double, y, and the functions of an interval are
// given (x, y, a, b).
#include <vqr/flat.h>

#include <cfenv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../bits.h"
#include "../functions.h"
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

    double got[function_count];
    std::fesetround(modes[mode].round);
    for (int f = 0; f < function_count; ++f)
        got[f] = functions[f].scalar(v[0], v[1], v[2]);
    std::fesetround(FE_TONEAREST);

    // Each function's model is named as its command.
    oracle::Result (*const model[])(double, double, double, oracle::Rounding) = {
#define MODEL(NAME, COMMAND, ...) oracle::COMMAND,
        VQR_FUNCTIONS(MODEL)
#undef MODEL
    };
    for (int f = 0; f < function_count; ++f)
        compare(functions[f].name, got[f], model[f](v[0], v[1], v[2], r), v[0], v[1], v[2], mode);

    if (size < 4 * sizeof(double) + 1)
        return 0;
    double y;
    std::memcpy(&y, data + sizeof v + 1, sizeof y);
    oracle::Result (*const interval_model[])(double, double, double, double, oracle::Rounding) = {
#define MODEL(NAME, COMMAND, ...) oracle::COMMAND,
        VQR_INTERVALS(MODEL)
#undef MODEL
    };
    for (int f = 0; f < interval_count; ++f) {
        std::fesetround(modes[mode].round);
        const double g = intervals[f].scalar(v[0], y, v[1], v[2]);
        std::fesetround(FE_TONEAREST);
        const oracle::Result want = interval_model[f](v[0], y, v[1], v[2], r);
        if (want.any_nan ? is_nan(bits(g)) : bits(g) == want.bits)
            continue;
        std::fprintf(stderr, "%s(%a, %a, %a, %a) rounding %s: got %a (%016" PRIx64 "), want %016" PRIx64 "\n",
                     intervals[f].name, v[0], y, v[1], v[2], modes[mode].name, g, bits(g), want.bits);
        std::abort();
    }
    return 0;
}
