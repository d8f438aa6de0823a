// SPDX-License-Identifier: MIT
// vqr-flat: functions of the flat distribution from the command line.

#include <vqr/flat.h>

#ifdef _WIN32
#define _CRT_RAND_S // rand_s, the system's random numbers
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "../distributions/api/functions.h"

namespace {

using Function = double (*)(double, double, double) noexcept;
using Array = void (*)(const double *, std::size_t, double, double, double *) noexcept;

// The functions: each one's command, forms, first argument and summary.
const struct Command {
    const char *name;
    Function function;
    Array array;
    const char *first;
    const char *summary;
} commands[] = {
#define COMMAND_OF(NAME, COMMAND, ARG, KERNEL, VERSION, SUMMARY)                                             \
    {#COMMAND, vqr_##NAME, vqr_##NAME##_array, #ARG, SUMMARY},
    VQR_FUNCTIONS(COMMAND_OF)
#undef COMMAND_OF
};

using Statistic = double (*)(double, double) noexcept;

// The functions of the bounds alone: each one's command, function and summary.
const struct StatisticCommand {
    const char *name;
    Statistic function;
    const char *summary;
} statistics[] = {
#define STATISTIC_OF(NAME, COMMAND, KERNEL, VERSION, SUMMARY) {#COMMAND, vqr_##NAME, SUMMARY},
    VQR_STATISTICS(STATISTIC_OF)
#undef STATISTIC_OF
};

using Interval = double (*)(double, double, double, double) noexcept;

// The functions of an interval: each one's command, function and summary.
const struct IntervalCommand {
    const char *name;
    Interval function;
    const char *summary;
} intervals[] = {
#define INTERVAL_OF(NAME, COMMAND, KERNEL, VERSION, SUMMARY) {#COMMAND, vqr_##NAME, SUMMARY},
    VQR_INTERVALS(INTERVAL_OF)
#undef INTERVAL_OF
};

using Draws = void (*)(std::uint64_t (*)(void *), void *, std::size_t, double, double, double *) noexcept;

// The samplers: each one's command, array form and summary.
const struct Sampler {
    const char *name;
    Draws array;
    const char *summary;
} samplers[] = {
#define SAMPLER_OF(NAME, COMMAND, VERSION, SUMMARY) {#COMMAND, vqr_##NAME##_array, SUMMARY},
    VQR_SAMPLERS(SAMPLER_OF)
#undef SAMPLER_OF
};

const char help_intro[] =
    "\n"
    "Prints a function of the flat (continuous uniform) distribution whose\n"
    "values run from a to b; a may be greater than b:\n"
    "\n";

const char help_text[] =
    "\n"
    "sample draws N numbers from [a, b) (a and b in either order): each double\n"
    "of the interval with exactly its probability, the upper bound never. With\n"
    "--seed S the draws come from SplitMix64 started at state S (0 to\n"
    "2^64 - 1, decimal or 0x hexadecimal), the same on every platform;\n"
    "without it from a seed the operating system gives, which --print-seed\n"
    "writes to standard error as the option that repeats the draws\n"
    "(vqr-flat: --seed 0x...).\n"
    "\n"
    "Between 0 and 1 a quantile moves along a straight line, and beyond [0, 1]\n"
    "it goes on along the same line. P, Q and pdf are correctly rounded; Q is\n"
    "computed as itself, not as 1 - P; pdf is 1 / |b - a| at a and b too.\n"
    "Where a = b, P is 0 below a and 1 from a on, Q the reverse, and pdf is\n"
    "inf at a.\n"
    "\n"
    "interval and loginterval take the two ends of x0 < X <= x1 (either may be\n"
    "infinite) and clamp them to the support: 0 (-inf) where x0 >= x1.\n"
    "\n"
    "With - in place of the first number, reads one such number a line from\n"
    "standard input and writes one result a line, as the lines arrive. A line\n"
    "that holds no number, a blank one too, is reported on standard error with\n"
    "its number and answered with nan, so that results stay line for line,\n"
    "and the lines after it are read on. Lines may be any length; a number,\n"
    "on a line or as an argument, may be 4096 characters long, not counting\n"
    "the blanks around it.\n"
    "\n"
    "Numbers are read as C's strtod reads them: decimal (2.5, -1e-3),\n"
    "hexadecimal floating point (0x1p-3), inf and nan, each with an optional\n"
    "sign; blanks around a number are ignored. A number beyond the range of a\n"
    "double reads as an infinity, one too small for it as zero or the nearest\n"
    "subnormal. Results are printed as the shortest decimal that reads back\n"
    "as the same double: 8, 2.9, -0, 100000, 1e+300, inf, nan.\n"
    "\n"
    "Options:\n"
    "  --hex         print C hexadecimal floating point, as the GNU C\n"
    "                library's printf(\"%a\") does (0x1.8p+1), on every platform\n"
    "  --seed S      sample from SplitMix64 started at S\n"
    "  --print-seed  write the seed of sample to standard error\n"
    "  -h, --help    print this help and exit\n"
    "  --version     print the version and exit\n"
    "  --            end of options\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  a value that cannot be read: a number, N or S given as an argument\n"
    "     (nothing is printed), or a line of standard input (reported,\n"
    "     answered with nan and read past); standard input that cannot be\n"
    "     read; output that cannot be written (the tool stops at the first\n"
    "     write that fails); no seed from the system\n"
    "  2  a malformed command line, with the usage: an unknown command or\n"
    "     option, too few or too many arguments, an option without its\n"
    "     value, --seed or --print-seed without sample\n";

const char *program = "vqr-flat";

enum class Style { shortest, hex };

// Enough for any result as format() writes it.
constexpr std::size_t max_formatted = 40;

// Longest number read, not counting the blanks around it: memory stays
// bounded, and a double's exact decimal value takes at most 1077
// characters.
constexpr std::size_t max_number = 4096;

// Writes the text, trimmed to a readable length, inside double quotes, with
// control bytes, quotes and backslashes escaped so that a terminal shows
// exactly what was given.
void put_quoted(std::string_view text)
{
    constexpr std::size_t shown = 60;
    std::string q = "\"";
    for (std::size_t i = 0; i < text.size() && i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            q += hex;
        } else {
            q += static_cast<char>(c);
        }
    }
    q += text.size() > shown ? "\"..." : "\"";
    std::fputs(q.c_str(), stderr);
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The length of text as max_number counts it: without the blanks around it,
// and a run of blanks inside it (which then is no number) as one.
std::size_t number_length(std::string_view text)
{
    std::size_t n = 0;
    bool gap = false;
    for (const char c : text) {
        if (is_blank(c)) {
            gap = n != 0;
        } else {
            n += gap ? 2 : 1;
            gap = false;
        }
    }
    return n;
}

// Makes each run of blanks in text one blank, and returns the new length;
// neither number_length nor parse_number sees a difference.
std::size_t squeeze_blanks(char *text, std::size_t size)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (!is_blank(text[i]) || kept == 0 || !is_blank(text[kept - 1]))
            text[kept++] = text[i];
    return kept;
}

// Reads the whole of text (a NUL-terminated string of that length) as a
// double, in strtod's syntax: blanks, an optional sign, a decimal or a
// hexadecimal (0x) floating-point number, inf, infinity, nan or nan(...),
// blanks. from_chars reads it, several times faster; its syntax is that of
// strtod without the sign and the 0x, which are taken off here. Where the
// value is out of range, from_chars gives none and strtod reads it (as an
// infinity, zero or a subnormal, correctly rounded: no error here).
bool parse_number(std::string_view text, double &x)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && is_blank(text[begin]))
        ++begin;
    while (end > begin && is_blank(text[end - 1]))
        --end;
    const char *const start = text.data() + begin, *const last = text.data() + end;
    const char *first = start;
    const bool negative = first != last && *first == '-';
    if (first != last && (*first == '+' || *first == '-'))
        ++first;
    const bool hex = last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X');
    if (hex)
        first += 2;
    // What from_chars would take here and strtod does not: a second sign, or
    // inf and nan after 0x.
    if (first == last || *first == '+' || *first == '-' ||
        (hex && !std::isxdigit(static_cast<unsigned char>(*first)) && *first != '.'))
        return false;
    const auto read =
        std::from_chars(first, last, x, hex ? std::chars_format::hex : std::chars_format::general);
    if (read.ptr != last)
        return false;
    if (read.ec == std::errc::result_out_of_range) {
        char *stop = nullptr;
        x = std::strtod(start, &stop);
        return stop == last;
    }
    if (read.ec != std::errc())
        return false;
    if (negative)
        x = -x;
    return true;
}

// parse_number within the limit: what is wrong with text, or nullptr.
const char *read_number(std::string_view text, double &x)
{
    if (number_length(text) > max_number)
        return "number too long";
    return parse_number(text, x) ? nullptr : "not a number";
}

// x as the GNU C library's printf("%a") writes it, on every platform: the
// significand's hexadecimal digits without trailing zeros, subnormal
// numbers as 0x0.<digits>p-1022, zero as 0x0p+0.
std::size_t format_hex(double x, char *out)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    char *to = out;
    if (bits >> 63)
        *to++ = '-';
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ff;
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7ff) {
        std::memcpy(to, fraction != 0 ? "nan" : "inf", 3);
        return static_cast<std::size_t>(to + 3 - out);
    }
    *to++ = '0';
    *to++ = 'x';
    *to++ = biased != 0 ? '1' : '0';
    if (fraction != 0) {
        int digits = 13;
        for (; (fraction & 0xf) == 0; fraction >>= 4)
            --digits;
        *to++ = '.';
        for (int i = digits - 1; i >= 0; --i, fraction >>= 4)
            to[i] = "0123456789abcdef"[fraction & 0xf];
        to += digits;
    }
    const int exponent = biased != 0 ? static_cast<int>(biased) - 1023 : (bits << 1) != 0 ? -1022 : 0;
    *to++ = 'p';
    *to++ = exponent < 0 ? '-' : '+';
    return static_cast<std::size_t>(
        std::to_chars(to, out + max_formatted, exponent < 0 ? -exponent : exponent).ptr - out);
}

// The shortest decimal that reads back as x, in plain notation for decimal
// exponents from -6 to 20 (100000, 0.000001) and in scientific notation
// beyond (1e+21, 1e-07), as most languages print numbers.
//
// Below 10^15 the plain form has the scientific form's digits, moved
// about the point, so the digits are found once. From there on a double's
// plain form may need other digits (the exact integer is as short as the
// rounded one padded with zeros, and closer), which to_chars finds.
std::size_t format(double x, Style style, char *out)
{
    // A NaN's sign is not the same on every processor (x86 makes negative
    // ones, Arm positive ones), so it is left out, and every NaN is "nan".
    if (x != x) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    if (style == Style::hex)
        return format_hex(x, out);
    char *end = std::to_chars(out, out + max_formatted, x, std::chars_format::scientific).ptr;
    // "-d.ddde-dd": at least five characters, the exponent a sign and two
    // or three digits; inf and nan are shorter.
    if (end - out < 5)
        return static_cast<std::size_t>(end - out);
    char *e = end - 4;
    if (*e != 'e')
        --e;
    int exponent = 0;
    for (const char *d = e + 2; d != end; ++d)
        exponent = exponent * 10 + (*d - '0');
    if (e[1] == '-')
        exponent = -exponent;
    if (exponent >= 15 && exponent < 21) {
        end = std::to_chars(out, out + max_formatted, x, std::chars_format::fixed).ptr;
    } else if (exponent > -7 && exponent < 15) {
        // The point moves, and zeros fill in.
        char *m = out + (*out == '-');
        const int n = static_cast<int>(e - m) - (e - m > 1); // digits
        if (exponent >= 0 && n > exponent + 1) {
            std::memmove(m + 1, m + 2, static_cast<std::size_t>(exponent));
            m[exponent + 1] = '.';
            end = e;
        } else {
            if (n > 1)
                std::memmove(m + 1, m + 2, static_cast<std::size_t>(n - 1));
            if (exponent >= 0) {
                std::memset(m + n, '0', static_cast<std::size_t>(exponent + 1 - n));
                end = m + exponent + 1;
            } else {
                std::memmove(m + 1 - exponent, m, static_cast<std::size_t>(n));
                m[0] = '0';
                m[1] = '.';
                std::memset(m + 2, '0', static_cast<std::size_t>(-exponent - 1));
                end = m + 1 - exponent + n;
            }
        }
    }
    return static_cast<std::size_t>(end - out);
}

// Buffered standard output that remembers the first write that failed.
class Output {
public:
    // False once a write has failed.
    bool put(double x, Style style)
    {
        if (sizeof buffer_ - used_ < max_formatted + 1)
            flush();
        used_ += format(x, style, buffer_ + used_);
        buffer_[used_++] = '\n';
        return error_ == 0;
    }

    bool flush()
    {
        if (used_ != 0 && std::fwrite(buffer_, 1, used_, stdout) != used_)
            failed();
        used_ = 0;
        if (std::fflush(stdout) != 0)
            failed();
        return error_ == 0;
    }

    int error() const { return error_; }

private:
    void failed()
    {
        if (error_ == 0)
            error_ = errno != 0 ? errno : EIO;
    }

    char buffer_[1 << 16];
    std::size_t used_ = 0;
    int error_ = 0;
};

Output output;

int write_error()
{
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                 std::strerror(output.error() != 0 ? output.error() : errno));
    return 1;
}

// Reads what is there, up to size bytes, waiting only when nothing is;
// 0 at end of input, -1 on error.
long read_some(char *to, std::size_t size)
{
    for (;;) {
#ifdef _WIN32
        const long n = _read(0, to, static_cast<unsigned>(size));
#else
        const long n = static_cast<long>(::read(0, to, size));
#endif
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Reports input that cannot be used, quoting it, where it came from.
int bad_input(const std::string &where, const char *what, std::string_view text)
{
    std::fprintf(stderr, "%s: %s: %s: ", program, where.c_str(), what);
    put_quoted(text);
    std::fputc('\n', stderr);
    return 1;
}

// One number a line in, one result a line out, computed by the array
// form a block of lines at a time. Whatever has been read is computed and
// written out before each read that may wait, so results follow their
// lines at once when the input comes from a pipe or a person, and in large
// blocks when it comes from a file. A line that holds no number is
// reported, after the results before it, and answered with nan.
int stream(Array array, double a, double b, Style style)
{
    // The longest line that can hold a number once its blanks are squeezed:
    // a line longer than that is squeezed, and if still longer, refused.
    constexpr std::size_t room = max_number + 2;
    static char buffer[1 << 16];
    static_assert(sizeof buffer > room + 1, "a whole line and its NUL must fit");
    static double values[1024];
    std::size_t pending = 0; // numbers read, not yet computed
    const auto compute = [&] {
        array(values, pending, a, b, values);
        for (std::size_t i = 0; i < pending; ++i)
            output.put(values[i], style);
        pending = 0;
    };
    std::size_t begin = 0, end = 0; // the unread bytes are buffer[begin, end)
    unsigned long long line = 0;
    bool eof = false, bad = false;
    bool skipping = false; // through the rest of a line too long to keep
    for (;;) {
        auto *newline = static_cast<char *>(std::memchr(buffer + begin, '\n', end - begin));
        if (skipping && newline != nullptr) {
            skipping = false;
            begin = static_cast<std::size_t>(newline + 1 - buffer);
            continue;
        }
        if (skipping)
            begin = end; // and read on
        if (newline == nullptr && !eof && end - begin > room)
            end = begin + squeeze_blanks(buffer + begin, end - begin);
        if (newline == nullptr && !eof && end - begin <= room) {
            std::memmove(buffer, buffer + begin, end - begin);
            end -= begin;
            begin = 0;
            compute();
            if (!output.flush())
                return write_error();
            // One byte stays free for the NUL that ends a last line.
            const long n = read_some(buffer + end, sizeof buffer - 1 - end);
            if (n < 0) {
                std::fprintf(stderr, "%s: cannot read standard input: %s\n", program, std::strerror(errno));
                return 1;
            }
            eof = n == 0;
            end += static_cast<std::size_t>(n);
            continue;
        }
        if (newline == nullptr && begin == end)
            break;
        // A whole line, the last one, or the start of one too long to hold
        // a number, whose rest is skipped.
        skipping = newline == nullptr && !eof;
        const std::size_t length =
            newline != nullptr ? static_cast<std::size_t>(newline - (buffer + begin)) : end - begin;
        const std::string_view text(buffer + begin, length);
        ++line;
        buffer[begin + length] = '\0';
        if (const char *what = read_number(text, values[pending])) {
            compute();
            if (!output.flush())
                return write_error();
            bad_input("line " + std::to_string(line), what, text);
            bad = true;
            output.put(std::numeric_limits<double>::quiet_NaN(), style);
        } else if (++pending == std::size(values)) {
            compute();
        }
        begin += length + (newline != nullptr ? 1 : 0);
    }
    compute();
    if (!output.flush())
        return write_error();
    return bad ? 1 : 0;
}

// "Usage: vqr-flat [--hex] Pinv P a b", and so on for each command.
void put_usage(std::FILE *to)
{
    const char *lead = "Usage:";
    for (const Command &c : commands) {
        std::fprintf(to, "%s vqr-flat [--hex] %s %s a b\n", lead, c.name, c.first);
        lead = "      ";
    }
    for (const IntervalCommand &c : intervals)
        std::fprintf(to, "%s vqr-flat [--hex] %s x0 x1 a b\n", lead, c.name);
    for (const StatisticCommand &c : statistics)
        std::fprintf(to, "%s vqr-flat [--hex] %s a b\n", lead, c.name);
    for (const Sampler &c : samplers)
        std::fprintf(to, "%s vqr-flat [--hex] [--seed S] [--print-seed] %s N a b\n", lead, c.name);
}

void put_help()
{
    put_usage(stdout);
    std::fputs(help_intro, stdout);
    int width = 0;
    for (const Command &c : commands)
        width = std::max(width, static_cast<int>(std::strlen(c.name)));
    for (const IntervalCommand &c : intervals)
        width = std::max(width, static_cast<int>(std::strlen(c.name)));
    for (const StatisticCommand &c : statistics)
        width = std::max(width, static_cast<int>(std::strlen(c.name)));
    for (const Sampler &c : samplers)
        width = std::max(width, static_cast<int>(std::strlen(c.name)));
    for (const Command &c : commands)
        std::printf("  %-*s  %s\n", width, c.name, c.summary);
    for (const IntervalCommand &c : intervals)
        std::printf("  %-*s  %s\n", width, c.name, c.summary);
    for (const StatisticCommand &c : statistics)
        std::printf("  %-*s  %s\n", width, c.name, c.summary);
    for (const Sampler &c : samplers)
        std::printf("  %-*s  %s\n", width, c.name, c.summary);
    std::fputs(help_text, stdout);
}

int usage_error(const char *what, const char *arg)
{
    std::fprintf(stderr, "%s: %s", program, what);
    if (arg != nullptr) {
        std::fputs(": ", stderr);
        put_quoted(arg);
    }
    std::fputc('\n', stderr);
    put_usage(stderr);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", program);
    return 2;
}

// "unknown function (Pinv, Qinv, P, Q, pdf or sample)"
int unknown_function(const char *arg)
{
    std::string what;
    for (const Command &c : commands)
        what += std::string(", ") + c.name;
    for (const IntervalCommand &c : intervals)
        what += std::string(", ") + c.name;
    for (const StatisticCommand &c : statistics)
        what += std::string(", ") + c.name;
    for (const Sampler &c : samplers)
        what += std::string(", ") + c.name;
    const std::size_t last = what.rfind(", ");
    what.replace(last, 2, " or ");
    return usage_error(("unknown function (" + what.substr(2) + ")").c_str(), arg);
}

// A count or a seed: 0 to 2^64 - 1, decimal or 0x hexadecimal.
bool parse_unsigned(std::string_view text, std::uint64_t &n)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex)
        text.remove_prefix(2);
    const auto read = std::from_chars(text.data(), text.data() + text.size(), n, hex ? 16 : 10);
    return !text.empty() && read.ec == std::errc() && read.ptr == text.data() + text.size();
}

// SplitMix64 (Steele, Lea and Flood, 2014): the state steps by the golden
// ratio's 64 bits, and each word is the state, mixed.
std::uint64_t splitmix64(void *state)
{
    std::uint64_t &s = *static_cast<std::uint64_t *>(state);
    std::uint64_t z = s += 0x9e3779b97f4a7c15;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

// A seed from the operating system.
bool system_seed(std::uint64_t &seed)
{
#ifdef _WIN32
    unsigned int half[2];
    if (rand_s(&half[0]) != 0 || rand_s(&half[1]) != 0)
        return false;
    seed = std::uint64_t{half[0]} << 32 | half[1];
    return true;
#else
    std::FILE *f = std::fopen("/dev/urandom", "rb");
    if (f == nullptr)
        return false;
    const bool read = std::fread(&seed, sizeof seed, 1, f) == 1;
    std::fclose(f);
    return read;
#endif
}

// N draws, a block at a time, up to the first write that fails. The seed
// goes to standard error first where asked, as the option that repeats
// the draws.
int sample(Draws array, std::uint64_t n, double a, double b, std::uint64_t state, bool print_seed,
           Style style)
{
    if (print_seed)
        std::fprintf(stderr, "%s: --seed 0x%08lx%08lx\n", program, static_cast<unsigned long>(state >> 32),
                     static_cast<unsigned long>(state & 0xffffffff));
    static double x[1024];
    bool ok = true;
    while (n != 0 && ok) {
        const std::size_t block = n < std::size(x) ? static_cast<std::size_t>(n) : std::size(x);
        array(splitmix64, &state, block, a, b, x);
        for (std::size_t i = 0; i < block; ++i)
            ok = output.put(x[i], style);
        n -= block;
    }
    return output.flush() ? 0 : write_error();
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    // Lines end in \n here as everywhere; a text-mode stdout would write \r\n.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    Style style = Style::shortest;
    const char *seed = nullptr;
    bool print_seed = false;
    const char *args[5];
    int count = 0;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            put_help();
            return std::fflush(stdout) == 0 ? 0 : write_error();
        } else if (options && arg == "--version") {
            std::printf("vqr-flat %d.%d.%d\n", VQR_VERSION_MAJOR, VQR_VERSION_MINOR, VQR_VERSION_PATCH);
            return std::fflush(stdout) == 0 ? 0 : write_error();
        } else if (options && arg == "--hex") {
            style = Style::hex;
        } else if (options && arg == "--seed") {
            if (++i == argc)
                return usage_error("--seed needs a value", nullptr);
            seed = argv[i];
        } else if (options && arg == "--print-seed") {
            print_seed = true;
        } else if (options && arg.size() > 2 && arg.substr(0, 2) == "--") {
            return usage_error("unknown option", argv[i]);
        } else if (count == 5) {
            return usage_error("too many arguments", nullptr);
        } else {
            args[count++] = argv[i];
        }
    }
    if (count == 0)
        return usage_error("no function given", nullptr);
    for (const StatisticCommand &c : statistics) {
        if (std::strcmp(args[0], c.name) != 0)
            continue;
        if (count != 3)
            return usage_error(count < 3 ? "too few arguments" : "too many arguments", nullptr);
        double bounds[2];
        for (int i = 0; i < 2; ++i)
            if (const char *what = read_number(args[i + 1], bounds[i]))
                return bad_input(i == 0 ? "a" : "b", what, args[i + 1]);
        if (seed != nullptr || print_seed)
            return usage_error("--seed and --print-seed are for sample only", nullptr);
        output.put(c.function(bounds[0], bounds[1]), style);
        return output.flush() ? 0 : write_error();
    }
    for (const IntervalCommand &c : intervals) {
        if (std::strcmp(args[0], c.name) != 0)
            continue;
        if (count != 5)
            return usage_error(count < 5 ? "too few arguments" : "too many arguments", nullptr);
        if (seed != nullptr || print_seed)
            return usage_error("--seed and --print-seed are for sample only", nullptr);
        const char *const names[] = {"x0", "x1", "a", "b"};
        double values[4];
        for (int i = 0; i < 4; ++i) {
            if (std::strcmp(args[i + 1], "-") == 0)
                return usage_error("interval and loginterval read no standard input", nullptr);
            if (const char *what = read_number(args[i + 1], values[i]))
                return bad_input(names[i], what, args[i + 1]);
        }
        output.put(c.function(values[0], values[1], values[2], values[3]), style);
        return output.flush() ? 0 : write_error();
    }
    if (count < 4)
        return usage_error("too few arguments", nullptr);
    if (count > 4)
        return usage_error("too many arguments", nullptr);

    for (const Sampler &c : samplers) {
        if (std::strcmp(args[0], c.name) != 0)
            continue;
        std::uint64_t n, state;
        double bounds[2];
        if (!parse_unsigned(args[1], n))
            return bad_input("N", "not a count from 0 to 2^64 - 1", args[1]);
        for (int i = 0; i < 2; ++i)
            if (const char *what = read_number(args[i + 2], bounds[i]))
                return bad_input(i == 0 ? "a" : "b", what, args[i + 2]);
        if (seed != nullptr && !parse_unsigned(seed, state))
            return bad_input("--seed", "not a number from 0 to 2^64 - 1", seed);
        if (seed == nullptr && !system_seed(state)) {
            std::fprintf(stderr, "%s: cannot read a seed from the system\n", program);
            return 1;
        }
        return sample(c.array, n, bounds[0], bounds[1], state, print_seed, style);
    }
    if (seed != nullptr || print_seed)
        return usage_error("--seed and --print-seed are for sample only", nullptr);

    const Command *chosen = std::end(commands);
    for (const Command &c : commands)
        if (std::strcmp(args[0], c.name) == 0)
            chosen = &c;
    if (chosen == std::end(commands))
        return unknown_function(args[0]);

    const bool streaming = std::strcmp(args[1], "-") == 0;
    const char *const names[] = {nullptr, chosen->first, "a", "b"};
    double values[4];
    for (int i = 1; i < 4; ++i) {
        if (i == 1 && streaming)
            continue;
        if (std::strcmp(args[i], "-") == 0)
            return usage_error("only the first number can be read from standard input", nullptr);
        if (const char *what = read_number(args[i], values[i]))
            return bad_input(names[i], what, args[i]);
    }

    if (streaming)
        return stream(chosen->array, values[2], values[3], style);
    output.put(chosen->function(values[1], values[2], values[3]), style);
    return output.flush() ? 0 : write_error();
}
