// Replays the oracle's vectors against the library, on whatever machine
// this is built for, and compares every result bit for bit: each scalar
// function, and its array form on every group of cases that share bounds.
//
//   vqr-oracle | replay
//
// Vectors are hex bit patterns, so the byte order of the target cannot
// matter. Prints the cases compared and the mismatches per function and
// rounding mode; fails on any mismatch, on a malformed line, or on no input.
#include <vqr/cdf.h>

#include <cfenv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../abi.h"
#include "../bits.h"
#include "../rounding.h"

namespace {

constexpr int functions = 2;
double (*const scalar[functions])(double, double, double) = {vqr_cdf_flat_Pinv, vqr_cdf_flat_Qinv};
void (*const array[functions])(const double *, size_t, double, double, double *) = {vqr_cdf_flat_Pinv_array,
                                                                                    vqr_cdf_flat_Qinv_array};

// What is counted: each function as a scalar call and in array form.
constexpr int forms = 2 * functions;
const char *const form_names[forms] = {"Pinv", "Qinv", "Pinv_array", "Qinv_array"};

// A result the oracle accepts: exact bits, or any NaN.
struct Want {
    std::uint64_t bits;
    bool any_nan;
};

struct Case {
    std::uint64_t P, a, b;
    Want want[functions][mode_count];
};

// A returned double may have passed through an x87 register; an array
// element has not.
bool accepts(Want w, std::uint64_t got, bool returned)
{
    if (w.any_nan)
        return is_nan(got);
    if (returned && quiets_returned_snan && is_nan(w.bits))
        w.bits |= 0x0008000000000000;
    return got == w.bits;
}

class Tally {
public:
    // form is f for the scalar call of function f, functions + f for its array form.
    void check(int form, int mode, const Case &c, std::uint64_t got, const char *how = "")
    {
        ++compared_[form][mode];
        const Want &w = c.want[form % functions][mode];
        if (accepts(w, got, form < functions))
            return;
        if (++mismatches_[form][mode] + total_shown_ > 20)
            return;
        ++total_shown_;
        std::printf("MISMATCH %s%s, rounding %s: P=%a a=%a b=%a (%016" PRIx64 " %016" PRIx64 " %016" PRIx64
                    "): got %a (%016" PRIx64 "), want ",
                    form_names[form], how, modes[mode].name, from_bits(c.P), from_bits(c.a), from_bits(c.b),
                    c.P, c.a, c.b, from_bits(got), got);
        if (w.any_nan)
            std::printf("a NaN\n");
        else
            std::printf("%a (%016" PRIx64 ")\n", from_bits(w.bits), w.bits);
    }

    void fail(int form, int mode, const char *what)
    {
        ++mismatches_[form][mode];
        std::printf("FAILURE %s, rounding %s: %s\n", form_names[form], modes[mode].name, what);
    }

    // Prints the summary; true if everything matched.
    bool report() const
    {
        bool clean = true;
        for (int f = 0; f < forms; ++f)
            for (int m = 0; m < mode_count; ++m) {
                std::printf("%s, rounding %s: %llu compared, %llu mismatches\n", form_names[f], modes[m].name,
                            compared_[f][m], mismatches_[f][m]);
                clean = clean && mismatches_[f][m] == 0 && compared_[f][m] > 0;
            }
        return clean;
    }

private:
    unsigned long long compared_[forms][mode_count] = {};
    unsigned long long mismatches_[forms][mode_count] = {};
    unsigned long long total_shown_ = 0;
};

bool parse_word(char *&s, std::uint64_t &u, bool &nan)
{
    while (*s == ' ')
        ++s;
    nan = std::strncmp(s, "nan", 3) == 0;
    if (nan) {
        s += 3;
        return true;
    }
    char *end;
    u = std::strtoull(s, &end, 16);
    const bool ok = end - s == 16;
    s = end;
    return ok;
}

bool parse(char *s, Case &c)
{
    bool nan;
    std::uint64_t *inputs[] = {&c.P, &c.a, &c.b};
    for (std::uint64_t *in : inputs)
        if (!parse_word(s, *in, nan) || nan)
            return false;
    for (auto &per_function : c.want)
        for (Want &w : per_function)
            if (!parse_word(s, w.bits, w.any_nan))
                return false;
    return *s == '\n' || *s == '\0';
}

// Guard values around the output: the array form writes x[0..n) only.
constexpr std::size_t guard = 8;
const std::uint64_t guard_bits = 0x7ff4deadbeef0001;

// The array form on the whole group, from a start that is not aligned
// (the offset moves with the group's size), then in place.
void check_array(int f, int mode, const std::vector<Case> &group, Tally &tally, std::vector<double> &in,
                 std::vector<double> &out)
{
    const std::size_t n = group.size(), offset = guard + n % 7;
    in.assign(n + 2 * guard + 8, 0.5);
    out.assign(n + 2 * guard + 8, from_bits(guard_bits));
    for (std::size_t i = 0; i < n; ++i)
        in[offset + i] = from_bits(group[i].P);
    const double a = from_bits(group.front().a), b = from_bits(group.front().b);

    array[f](&in[offset], n, a, b, &out[offset + 1]);
    for (std::size_t i = 0; i < n; ++i)
        tally.check(functions + f, mode, group[i], bits(out[offset + 1 + i]));
    if (bits(out[offset]) != guard_bits || bits(out[offset + 1 + n]) != guard_bits)
        tally.fail(functions + f, mode, "wrote outside its output");

    array[f](&in[offset], n, a, b, &in[offset]);
    for (std::size_t i = 0; i < n; ++i)
        tally.check(functions + f, mode, group[i], bits(in[offset + i]), " in place");
}

void check_group(const std::vector<Case> &group, Tally &tally)
{
    static std::vector<double> in, out;
    for (int m = 0; m < mode_count; ++m) {
        std::fesetround(modes[m].round);
        for (int f = 0; f < functions; ++f) {
            for (const Case &c : group)
                tally.check(f, m, c, bits(scalar[f](from_bits(c.P), from_bits(c.a), from_bits(c.b))));
            check_array(f, m, group, tally, in, out);
        }
        std::fesetround(FE_TONEAREST);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::FILE *in = argc > 1 ? std::fopen(argv[1], "r") : stdin;
    if (in == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    Tally tally;
    std::vector<Case> group;
    char line[512];
    unsigned long long number = 0;
    while (std::fgets(line, sizeof line, in)) {
        ++number;
        if (line[0] == '#') {
            std::printf("%s", line);
            continue;
        }
        Case c;
        if (!parse(line, c)) {
            std::printf("line %llu: malformed vector\n", number);
            return 1;
        }
        if (!group.empty() && (c.a != group.front().a || c.b != group.front().b)) {
            check_group(group, tally);
            group.clear();
        }
        group.push_back(c);
    }
    check_group(group, tally);
    if (std::ferror(in)) {
        std::printf("read error\n");
        return 1;
    }
    return tally.report() ? 0 : 1;
}
