// SPDX-License-Identifier: MIT
// The C header as C++, and the C++ header: both compile under macros of
// the program's that take the names their comments use (header_check.c),
// and the C++ one under min and max macros (as <windows.h> defines them).
// The standard headers come first: they are not ours to check. (Where
// there is no C++ standard library, only the C header is checked.)
#if __cplusplus >= 201103L && defined(VQR_CHECK_FLAT_HPP)
#include <cstdint>
#include <ios>
#include <istream>
#include <limits>
#include <ostream>
#include <random>
#endif

#include "header_check.c"

#if __cplusplus >= 201103L && defined(VQR_CHECK_FLAT_HPP)
// a() and b() are the distribution's members, as std's are; min() and
// max() too, which a program's function-like macros must not break.
#undef a
#undef b
#define min(l, r) ((l) < (r) ? (l) : (r))
#define max(l, r) ((l) < (r) ? (r) : (l))
#include <vqr/flat.hpp>
#include <vqr/flat.hpp> // the include guard holds

double header_check_draws(std::mt19937_64 &wide, std::mt19937 &narrow);
double header_check_draws(std::mt19937_64 &wide, std::mt19937 &narrow)
{
    vqr::flat_distribution d(-3, 7);
    return d(wide) + d(narrow) + (d.min)() + (d.max)();
}
#endif
