// SPDX-License-Identifier: MIT
// The library called from C++ through vqr/flat.hpp, as a user's program
// would: the distribution's draws are the sampler's, and the library is
// the header's version.
#include <vqr/flat.hpp>

#include <cstdint>
#include <cstdio>
#include <random>

static std::uint64_t word(void *engine)
{
    return (*static_cast<std::mt19937_64 *>(engine))();
}

int main()
{
    std::mt19937_64 engine(42), copy(42);
    vqr::flat_distribution d(-3, 7);
    int failures = 0;
    for (int i = 0; i < 100; ++i) {
        const double got = d(engine), want = vqr_sample_flat(word, &copy, -3, 7);
        if (got != want) {
            std::fprintf(stderr, "draw %d: %a, vqr_sample_flat %a\n", i, got, want);
            ++failures;
        }
    }
    if (vqr_version() != VQR_VERSION) {
        std::fprintf(stderr, "vqr_version() is %ld, the header's VQR_VERSION %d\n", vqr_version(),
                     VQR_VERSION);
        ++failures;
    }
    std::printf("vqr %ld from C++: %s\n", vqr_version(), failures == 0 ? "ok" : "FAILED");
    return failures != 0;
}
