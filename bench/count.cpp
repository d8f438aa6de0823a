// A driver for callgrind: runs one of the loops below over n elements, so
// that --toggle-collect=vqr_count_<what> counts exactly that loop and what
// it calls.
//
//   vqr-count Pinv|Qinv|Pinv_array|Qinv_array|empty n
#include <vqr/flat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" double vqr_bench_empty(double p, double a, double b);

extern "C" {
__attribute__((noinline)) void vqr_count_Pinv(const double *p, std::size_t n, double a, double b, double *x)
{
    for (std::size_t i = 0; i < n; ++i)
        x[i] = vqr_cdf_flat_Pinv(p[i], a, b);
}
__attribute__((noinline)) void vqr_count_Qinv(const double *p, std::size_t n, double a, double b, double *x)
{
    for (std::size_t i = 0; i < n; ++i)
        x[i] = vqr_cdf_flat_Qinv(p[i], a, b);
}
__attribute__((noinline)) void vqr_count_empty(const double *p, std::size_t n, double a, double b, double *x)
{
    for (std::size_t i = 0; i < n; ++i)
        x[i] = vqr_bench_empty(p[i], a, b);
}
__attribute__((noinline)) void vqr_count_Pinv_array(const double *p, std::size_t n, double a, double b,
                                                    double *x)
{
    vqr_cdf_flat_Pinv_array(p, n, a, b, x);
}
__attribute__((noinline)) void vqr_count_Qinv_array(const double *p, std::size_t n, double a, double b,
                                                    double *x)
{
    vqr_cdf_flat_Qinv_array(p, n, a, b, x);
}
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const std::size_t n = std::strtoul(argv[2], nullptr, 10);
    std::vector<double> p(n), x(n);
    for (std::size_t i = 0; i < n; ++i)
        p[i] = (static_cast<double>(i) + 0.5) / static_cast<double>(n);

    // Bind every symbol first, so that lazy binding is not counted.
    double sink = vqr_cdf_flat_Pinv(0.5, 0, 1) + vqr_cdf_flat_Qinv(0.5, 0, 1) + vqr_bench_empty(0.5, 0, 1);
    vqr_cdf_flat_Pinv_array(p.data(), 1, 0, 1, x.data());
    vqr_cdf_flat_Qinv_array(p.data(), 1, 0, 1, x.data());

    const struct {
        const char *name;
        void (*loop)(const double *, std::size_t, double, double, double *);
    } loops[] = {{"Pinv", vqr_count_Pinv},
                 {"Qinv", vqr_count_Qinv},
                 {"empty", vqr_count_empty},
                 {"Pinv_array", vqr_count_Pinv_array},
                 {"Qinv_array", vqr_count_Qinv_array}};
    for (const auto &l : loops)
        if (std::strcmp(argv[1], l.name) == 0) {
            l.loop(p.data(), n, -3, 7, x.data());
            for (double v : x)
                sink += v;
            std::printf("%g\n", sink);
            return 0;
        }
    return 2;
}
