/* The library's functions as numpy ufuncs over float64: each element is
   what the C function returns, and where a and b are the same for a whole
   contiguous inner loop, the loop is the C array form. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <vqr/cdf.h>

typedef double scalar_fn(double, double, double);
typedef void array_fn(const double *, size_t, double, double, double *);

static void loop(char **args, const npy_intp *dimensions, const npy_intp *steps, scalar_fn *scalar,
                 array_fn *array)
{
    const npy_intp n = dimensions[0];
    char *x = args[0], *a = args[1], *b = args[2], *out = args[3];
    if (steps[1] == 0 && steps[2] == 0 && steps[0] == sizeof(double) && steps[3] == sizeof(double)) {
        array((const double *)x, (size_t)n, *(const double *)a, *(const double *)b, (double *)out);
        return;
    }
    for (npy_intp i = 0; i < n; ++i) {
        *(double *)out = scalar(*(const double *)x, *(const double *)a, *(const double *)b);
        x += steps[0];
        a += steps[1];
        b += steps[2];
        out += steps[3];
    }
}

#define LOOP(name)                                                                                           \
    static void name##_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data)      \
    {                                                                                                        \
        (void)data;                                                                                          \
        loop(args, dimensions, steps, vqr_##name, vqr_##name##_array);                                       \
    }

LOOP(cdf_flat_Pinv)
LOOP(cdf_flat_Qinv)
LOOP(cdf_flat_P)
LOOP(cdf_flat_Q)
LOOP(pdf_flat)

static char types[4] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};

struct ufunc {
    const char *name;
    PyUFuncGenericFunction loop;
    const char *doc;
};

static PyUFuncGenericFunction loops[5][1];
static void *no_data[1] = {NULL};

static const struct ufunc ufuncs[] = {
    {"cdf_flat_Pinv", cdf_flat_Pinv_loop,
     "Lower-tail quantile of the flat distribution from a (P = 0) to b (P = 1):\n"
     "b at P = 1, a at P = 0, elsewhere fma(1 - P, a, P * b) with 1 - P and\n"
     "P * b rounded first; bit for bit vqr_cdf_flat_Pinv."},
    {"cdf_flat_Qinv", cdf_flat_Qinv_loop,
     "Upper-tail quantile: b at Q = 0, a at Q = 1, elsewhere\n"
     "fma(Q, a, (1 - Q) * b) with 1 - Q and its product rounded first; bit\n"
     "for bit vqr_cdf_flat_Qinv."},
    {"cdf_flat_P", cdf_flat_P_loop,
     "Lower-tail CDF, (x - a) / (b - a) correctly rounded, 0 from a outward\n"
     "and 1 from b outward; bit for bit vqr_cdf_flat_P."},
    {"cdf_flat_Q", cdf_flat_Q_loop,
     "Upper-tail CDF, (b - x) / (b - a) correctly rounded (not 1 - P), 1 from\n"
     "a outward and 0 from b outward; bit for bit vqr_cdf_flat_Q."},
    {"pdf_flat", pdf_flat_loop,
     "Density, 1 / |b - a| correctly rounded between a and b (both included),\n"
     "0 outside; bit for bit vqr_pdf_flat."},
};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "vqr._ufuncs", NULL, -1, NULL};

PyMODINIT_FUNC PyInit__ufuncs(void)
{
    import_array();
    import_umath();
    PyObject *m = PyModule_Create(&module);
    if (m == NULL)
        return NULL;
    for (size_t i = 0; i < sizeof ufuncs / sizeof ufuncs[0]; ++i) {
        loops[i][0] = ufuncs[i].loop;
        PyObject *f = PyUFunc_FromFuncAndData(loops[i], no_data, types, 1, 3, 1, PyUFunc_None, ufuncs[i].name,
                                              ufuncs[i].doc, 0);
        if (f == NULL || PyModule_AddObject(m, ufuncs[i].name, f) < 0) {
            Py_XDECREF(f);
            Py_DECREF(m);
            return NULL;
        }
    }
    return m;
}
