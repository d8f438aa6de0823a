/* SPDX-License-Identifier: MIT */
/* The library's functions as numpy ufuncs over float64: each element is
   what the C function returns, and where a and b are the same for a whole
   contiguous inner loop, the loop is the C array form. The samplers draw
   from a numpy bit generator, through its C interface (vqr/__init__.py
   holds its lock and broadcasts). */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/random/bitgen.h>
#include <numpy/ufuncobject.h>

#include <vqr/flat.h>

#include "../distributions/api/functions.h"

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

#define LOOP(NAME, ...)                                                                                      \
    static void NAME##_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data)      \
    {                                                                                                        \
        (void)data;                                                                                          \
        loop(args, dimensions, steps, vqr_##NAME, vqr_##NAME##_array);                                       \
    }
VQR_FUNCTIONS(LOOP)

/* The functions of the bounds alone, element by element. */
#define STATISTIC_LOOP(NAME, ...)                                                                            \
    static void NAME##_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data)      \
    {                                                                                                        \
        (void)data;                                                                                          \
        char *a = args[0], *b = args[1], *out = args[2];                                                     \
        for (npy_intp i = 0; i < dimensions[0]; ++i) {                                                       \
            *(double *)out = vqr_##NAME(*(const double *)a, *(const double *)b);                             \
            a += steps[0];                                                                                   \
            b += steps[1];                                                                                   \
            out += steps[2];                                                                                 \
        }                                                                                                    \
    }
VQR_STATISTICS(STATISTIC_LOOP)

/* The functions of an interval, x0, x1, a, b: the array form where a and
   b are the same for the whole contiguous inner loop. */
typedef double interval_fn(double, double, double, double);
typedef void interval_array_fn(const double *, const double *, size_t, double, double, double *);

static void interval_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, interval_fn *scalar,
                          interval_array_fn *array)
{
    const npy_intp n = dimensions[0];
    char *x0 = args[0], *x1 = args[1], *a = args[2], *b = args[3], *out = args[4];
    if (steps[2] == 0 && steps[3] == 0 && steps[0] == sizeof(double) && steps[1] == sizeof(double) &&
        steps[4] == sizeof(double)) {
        array((const double *)x0, (const double *)x1, (size_t)n, *(const double *)a, *(const double *)b,
              (double *)out);
        return;
    }
    for (npy_intp i = 0; i < n; ++i) {
        *(double *)out =
            scalar(*(const double *)x0, *(const double *)x1, *(const double *)a, *(const double *)b);
        x0 += steps[0];
        x1 += steps[1];
        a += steps[2];
        b += steps[3];
        out += steps[4];
    }
}

#define INTERVAL_LOOP(NAME, ...)                                                                             \
    static void NAME##_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data)      \
    {                                                                                                        \
        (void)data;                                                                                          \
        interval_loop(args, dimensions, steps, vqr_##NAME, vqr_##NAME##_array);                              \
    }
VQR_INTERVALS(INTERVAL_LOOP)

static char types[5] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};

struct ufunc {
    const char *name;
    PyUFuncGenericFunction loop;
    int inputs;
    const char *doc;
};

/* Each function's docstring text, which its ufunc's signature heads. */
#define DOC_cdf_flat_Pinv                                                                                    \
    "Lower-tail quantile of the flat distribution from a (P = 0) to b (P = 1):\n"                            \
    "b at P = 1, a at P = 0, elsewhere fma(1 - P, a, P * b) with 1 - P and\n"                                \
    "P * b rounded first; bit for bit vqr_cdf_flat_Pinv."
#define DOC_cdf_flat_Qinv                                                                                    \
    "Upper-tail quantile: b at Q = 0, a at Q = 1, elsewhere\n"                                               \
    "fma(Q, a, (1 - Q) * b) with 1 - Q and its product rounded first; bit\n"                                 \
    "for bit vqr_cdf_flat_Qinv."
#define DOC_cdf_flat_P                                                                                       \
    "Lower-tail CDF, (x - a) / (b - a) correctly rounded, 0 from a outward\n"                                \
    "and 1 from b outward; bit for bit vqr_cdf_flat_P."
#define DOC_cdf_flat_Q                                                                                       \
    "Upper-tail CDF, (b - x) / (b - a) correctly rounded (not 1 - P), 1 from\n"                              \
    "a outward and 0 from b outward; bit for bit vqr_cdf_flat_Q."
#define DOC_pdf_flat                                                                                         \
    "Density, 1 / |b - a| correctly rounded between a and b (both included),\n"                              \
    "0 outside; bit for bit vqr_pdf_flat."

#define DOC_cdf_flat_logP                                                                                    \
    "log P, the exact log((x - a) / (b - a)) correctly rounded: -inf from a\n"                               \
    "outward, 0 from b outward; bit for bit vqr_cdf_flat_logP."
#define DOC_cdf_flat_logQ                                                                                    \
    "log Q, the exact log((b - x) / (b - a)) correctly rounded: -inf from b\n"                               \
    "outward, 0 from a outward; bit for bit vqr_cdf_flat_logQ."
#define DOC_logpdf_flat                                                                                      \
    "Log of the density, -log |b - a| correctly rounded between a and b (both\n"                             \
    "included), -inf outside; bit for bit vqr_logpdf_flat."
#define DOC_cdf_flat_interval                                                                                \
    "Probability of x0 < X <= x1 on [min(a, b), max(a, b)], the exact\n"                                     \
    "(c(x1) - c(x0)) / |b - a| correctly rounded, c clamping to the support:\n"                              \
    "0 where x0 >= x1, 1 where the interval holds the support; bit for bit\n"                                \
    "vqr_cdf_flat_interval."
#define DOC_cdf_flat_loginterval                                                                             \
    "Log of the probability of x0 < X <= x1, correctly rounded from the exact\n"                             \
    "differences (accurate next to 1): -inf where it is 0; bit for bit\n"                                    \
    "vqr_cdf_flat_loginterval."
#define DOC_cdf_flat_logPinv                                                                                 \
    "Quantile of the lower-tail probability exp(lp), the exact\n"                                            \
    "a + (b - a) exp(lp) correctly rounded: b at lp = 0, a at lp = -inf;\n"                                  \
    "bit for bit vqr_cdf_flat_logPinv."
#define DOC_cdf_flat_logQinv                                                                                 \
    "Quantile of the upper-tail probability exp(lq), the exact\n"                                            \
    "b + (a - b) exp(lq) correctly rounded: a at lq = 0, b at lq = -inf;\n"                                  \
    "bit for bit vqr_cdf_flat_logQinv."
#define DOC_stat_flat_entropy                                                                                \
    "Differential entropy log |b - a| correctly rounded, -inf for a == b; bit\n"                             \
    "for bit vqr_stat_flat_entropy."
#define DOC_stat_flat_mean                                                                                   \
    "Mean (a + b) / 2, also the median, correctly rounded; never overflows;\n"                               \
    "bit for bit vqr_stat_flat_mean."
#define DOC_stat_flat_variance                                                                               \
    "Variance (b - a)^2 / 12 correctly rounded, the width exact; bit for bit\n"                              \
    "vqr_stat_flat_variance."
#define DOC_stat_flat_sd                                                                                     \
    "Standard deviation |b - a| / sqrt(12) correctly rounded; bit for bit\n"                                 \
    "vqr_stat_flat_sd."

/* The signature, as numpy writes its own, then the text. */
#define SIGNATURE_TAIL                                                                                       \
    "/, out=None, *, where=True, casting='same_kind', order='K', dtype=None, subok=True)\n\n"
#define UFUNC(NAME, COMMAND, ARG, ...)                                                                       \
    {#NAME, NAME##_loop, 3, #NAME "(" #ARG ", a, b, " SIGNATURE_TAIL DOC_##NAME},
#define STATISTIC_UFUNC(NAME, ...) {#NAME, NAME##_loop, 2, #NAME "(a, b, " SIGNATURE_TAIL DOC_##NAME},

#define INTERVAL_UFUNC(NAME, ...) {#NAME, NAME##_loop, 4, #NAME "(x0, x1, a, b, " SIGNATURE_TAIL DOC_##NAME},

static const struct ufunc ufuncs[] = {VQR_FUNCTIONS(UFUNC) VQR_INTERVALS(INTERVAL_UFUNC)
                                          VQR_STATISTICS(STATISTIC_UFUNC)};
enum { ufunc_count = sizeof ufuncs / sizeof ufuncs[0] };

static PyUFuncGenericFunction loops[ufunc_count][1];
static void *no_data[1] = {NULL};

/* numpy puts a first line of its own, with arguments x1, x2, x3, ahead of a
   ufunc's docstring, and gives inspect no signature (1.24). These ufuncs
   are of a subtype whose __doc__ is the docstring alone and whose
   __signature__ is its first line read (vqr._signature); pickle finds them
   by name, as it finds numpy's. */
static PyObject *ufunc_doc(PyObject *self, void *closure)
{
    (void)closure;
    return PyUnicode_FromString(((PyUFuncObject *)self)->doc);
}

static PyObject *ufunc_signature(PyObject *self, void *closure)
{
    (void)closure;
    PyObject *package = PyImport_ImportModule("vqr");
    if (package == NULL)
        return NULL;
    PyObject *signature = PyObject_CallMethod(package, "_signature", "O", self);
    Py_DECREF(package);
    return signature;
}

static PyObject *ufunc_reduce(PyObject *self, PyObject *unused)
{
    (void)unused;
    return PyUnicode_FromString(((PyUFuncObject *)self)->name);
}

static PyGetSetDef ufunc_getset[] = {
    {"__doc__", ufunc_doc, NULL, NULL, NULL},
    {"__signature__", ufunc_signature, NULL, NULL, NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

static PyMethodDef ufunc_methods[] = {
    {"__reduce__", ufunc_reduce, METH_NOARGS, NULL},
    {NULL, NULL, 0, NULL},
};

static PyTypeObject ufunc_type = {
    PyVarObject_HEAD_INIT(NULL, 0).tp_name = "vqr._ufuncs.ufunc",
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_methods = ufunc_methods,
    .tp_getset = ufunc_getset,
};

typedef double draw_fn(uint64_t (*)(void *), void *, double, double);
typedef void draws_fn(uint64_t (*)(void *), void *, size_t, double, double, double *);

/* _NAME(capsule, a, b, out): out[i] drawn from [a[i], b[i]), in C order;
   a and b float64 arrays of out's size or of one element, out a
   C-contiguous float64 array that overlaps neither (vqr/__init__.py
   copies a bound that out overlaps). */
static PyObject *draw(PyObject *args, draw_fn *one, draws_fn *many)
{
    PyObject *capsule;
    PyArrayObject *a, *b, *out;
    if (!PyArg_ParseTuple(args, "OO!O!O!", &capsule, &PyArray_Type, &a, &PyArray_Type, &b, &PyArray_Type,
                          &out))
        return NULL;
    bitgen_t *g = (bitgen_t *)PyCapsule_GetPointer(capsule, "BitGenerator");
    if (g == NULL)
        return NULL;
    const npy_intp n = PyArray_SIZE(out), na = PyArray_SIZE(a), nb = PyArray_SIZE(b);
    if (PyArray_TYPE(a) != NPY_DOUBLE || PyArray_TYPE(b) != NPY_DOUBLE || PyArray_TYPE(out) != NPY_DOUBLE ||
        !PyArray_IS_C_CONTIGUOUS(a) || !PyArray_IS_C_CONTIGUOUS(b) || !PyArray_IS_C_CONTIGUOUS(out) ||
        !PyArray_ISWRITEABLE(out) || (na != 1 && na != n) || (nb != 1 && nb != n)) {
        PyErr_SetString(PyExc_ValueError, "bounds or out of the wrong type or size");
        return NULL;
    }
    const double *x = PyArray_DATA(a), *y = PyArray_DATA(b);
    double *z = PyArray_DATA(out);
    Py_BEGIN_ALLOW_THREADS;
    if (na == 1 && nb == 1) {
        many(g->next_uint64, g->state, (size_t)n, x[0], y[0], z);
    } else {
        for (npy_intp i = 0; i < n; ++i)
            z[i] = one(g->next_uint64, g->state, x[na == 1 ? 0 : i], y[nb == 1 ? 0 : i]);
    }
    Py_END_ALLOW_THREADS;
    Py_RETURN_NONE;
}

#define DRAW(NAME, ...)                                                                                      \
    static PyObject *NAME##_draw(PyObject *self, PyObject *args)                                             \
    {                                                                                                        \
        (void)self;                                                                                          \
        return draw(args, vqr_##NAME, vqr_##NAME##_array);                                                   \
    }
VQR_SAMPLERS(DRAW)

#define METHOD(NAME, ...) {"_" #NAME, NAME##_draw, METH_VARARGS, NULL},
static PyMethodDef methods[] = {VQR_SAMPLERS(METHOD){NULL, NULL, 0, NULL}};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "vqr._ufuncs", NULL, -1, methods};

PyMODINIT_FUNC PyInit__ufuncs(void)
{
    import_array();
    import_umath();
    ufunc_type.tp_base = &PyUFunc_Type;
    ufunc_type.tp_basicsize = PyUFunc_Type.tp_basicsize;
    if (PyType_Ready(&ufunc_type) < 0)
        return NULL;
    PyObject *m = PyModule_Create(&module);
    PyObject *all = PyList_New(ufunc_count);
    if (m == NULL || all == NULL || PyModule_AddObject(m, "__all__", all) < 0) {
        Py_XDECREF(all);
        Py_XDECREF(m);
        return NULL;
    }
    for (int i = 0; i < ufunc_count; ++i) {
        PyObject *name = PyUnicode_FromString(ufuncs[i].name);
        if (name == NULL) {
            Py_DECREF(m);
            return NULL;
        }
        PyList_SET_ITEM(all, i, name);
        loops[i][0] = ufuncs[i].loop;
        PyObject *f = PyUFunc_FromFuncAndData(loops[i], no_data, types, 1, ufuncs[i].inputs, 1, PyUFunc_None,
                                              ufuncs[i].name, ufuncs[i].doc, 0);
        if (f != NULL)
            Py_SET_TYPE(f, &ufunc_type);
        if (f == NULL || PyModule_AddObject(m, ufuncs[i].name, f) < 0) {
            Py_XDECREF(f);
            Py_DECREF(m);
            return NULL;
        }
    }
    return m;
}
