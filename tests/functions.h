/* Every public function, in its scalar and its array form, for the tests
   that run them all. C. */
#ifndef VQR_TESTS_FUNCTIONS_H
#define VQR_TESTS_FUNCTIONS_H

#include <vqr/flat.h>

#include <stddef.h>

typedef double Scalar(double, double, double);
typedef void Array(const double *, size_t, double, double, double *);

static const struct {
    const char *name;
    Scalar *scalar;
    Array *array;
    int quantile;
} functions[] = {
    {"Pinv", vqr_cdf_flat_Pinv, vqr_cdf_flat_Pinv_array, 1},
    {"Qinv", vqr_cdf_flat_Qinv, vqr_cdf_flat_Qinv_array, 1},
    {"P", vqr_cdf_flat_P, vqr_cdf_flat_P_array, 0},
    {"Q", vqr_cdf_flat_Q, vqr_cdf_flat_Q_array, 0},
    {"pdf", vqr_pdf_flat, vqr_pdf_flat_array, 0},
};
enum { function_count = sizeof functions / sizeof functions[0] };

#endif
