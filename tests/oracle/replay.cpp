// Replays the oracle's vectors against the library, on whatever machine
// this is built for, and compares every result bit for bit.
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

namespace {

constexpr int modes = 4;
const int fe_modes[modes] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
const char *const mode_names[modes] = {"to nearest", "downward", "upward", "toward zero"};

constexpr int functions = 2;
const char *const function_names[functions] = {"Pinv", "Qinv"};
double (*const scalar[functions])(double, double, double) = {vqr_cdf_flat_Pinv, vqr_cdf_flat_Qinv};

// A result the oracle accepts: exact bits, or any NaN.
struct Want {
    std::uint64_t bits;
    bool any_nan;
};

struct Case {
    std::uint64_t P, a, b;
    Want want[functions][modes];
};

double from_bits(std::uint64_t u)
{
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

std::uint64_t to_bits(double x)
{
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

bool is_nan(std::uint64_t u)
{
    return (u & 0x7fffffffffffffff) > 0x7ff0000000000000;
}

bool accepts(Want w, std::uint64_t got)
{
    if (w.any_nan)
        return is_nan(got);
    if (quiets_returned_snan && is_nan(w.bits))
        w.bits |= 0x0008000000000000;
    return got == w.bits;
}

class Tally {
public:
    void check(int f, int mode, const Case &c, std::uint64_t got, const char *form)
    {
        ++compared_[f][mode];
        const Want &w = c.want[f][mode];
        if (accepts(w, got))
            return;
        if (++mismatches_[f][mode] + total_shown_ > 20)
            return;
        ++total_shown_;
        std::printf("MISMATCH %s%s, rounding %s: P=%a a=%a b=%a (%016" PRIx64 " %016" PRIx64 " %016" PRIx64
                    "): got %a (%016" PRIx64 "), want ",
                    function_names[f], form, mode_names[mode], from_bits(c.P), from_bits(c.a), from_bits(c.b),
                    c.P, c.a, c.b, from_bits(got), got);
        if (w.any_nan)
            std::printf("a NaN\n");
        else
            std::printf("%a (%016" PRIx64 ")\n", from_bits(w.bits), w.bits);
    }

    // Prints the summary; true if everything matched.
    bool report() const
    {
        bool clean = true;
        for (int f = 0; f < functions; ++f)
            for (int m = 0; m < modes; ++m) {
                std::printf("%s, rounding %s: %llu compared, %llu mismatches\n", function_names[f],
                            mode_names[m], compared_[f][m], mismatches_[f][m]);
                clean = clean && mismatches_[f][m] == 0 && compared_[f][m] > 0;
            }
        return clean;
    }

private:
    unsigned long long compared_[functions][modes] = {};
    unsigned long long mismatches_[functions][modes] = {};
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

void check_group(const std::vector<Case> &group, Tally &tally)
{
    for (int m = 0; m < modes; ++m) {
        std::fesetround(fe_modes[m]);
        for (int f = 0; f < functions; ++f)
            for (const Case &c : group)
                tally.check(f, m, c, to_bits(scalar[f](from_bits(c.P), from_bits(c.a), from_bits(c.b))), "");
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
