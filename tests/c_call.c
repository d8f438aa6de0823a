/* SPDX-License-Identifier: MIT */
/* The library called from C, through the C header alone. */
#include <vqr/flat.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#if VQR_VERSION != VQR_VERSION_MAJOR * 10000 + VQR_VERSION_MINOR * 100 + VQR_VERSION_PATCH
#error "VQR_VERSION does not match its parts"
#endif

static uint64_t bits(double x)
{
    uint64_t u;
    memcpy(&u, &x, sizeof u);
    return u;
}

static int expect(const char *what, double got, uint64_t want)
{
    if (bits(got) == want)
        return 0;
    fprintf(stderr, "%s: got %a, want 0x%016llx\n", what, got, (unsigned long long)want);
    return 1;
}

int main(void)
{
    int failures = 0;
    failures += expect("Pinv(0.25, 10, 2)", vqr_cdf_flat_Pinv(0.25, 10, 2), 0x4020000000000000);
    failures += expect("Qinv(0.25, 0, 8)", vqr_cdf_flat_Qinv(0.25, 0, 8), 0x4018000000000000);
    failures += expect("Pinv(0.1, 3, 2)", vqr_cdf_flat_Pinv(0.1, 3, 2), 0x4007333333333333);
    failures += expect("Pinv(1, 3, -0)", vqr_cdf_flat_Pinv(1, 3, -0.0), 0x8000000000000000);
    failures += expect("Qinv(1, -0, 3)", vqr_cdf_flat_Qinv(1, -0.0, 3), 0x8000000000000000);
    if (vqr_version() != VQR_VERSION) {
        fprintf(stderr, "vqr_version() is %ld, the header's VQR_VERSION %d\n", vqr_version(), VQR_VERSION);
        failures++;
    }
    printf("vqr %d.%d.%d from C: %s\n", VQR_VERSION_MAJOR, VQR_VERSION_MINOR, VQR_VERSION_PATCH,
           failures == 0 ? "ok" : "FAILED");
    return failures != 0;
}
