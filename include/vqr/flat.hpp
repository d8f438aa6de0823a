// SPDX-License-Identifier: MIT
// vqr::flat_distribution: the exact sampler of <vqr/flat.h>,
// vqr_sample_flat, as a C++11 random number distribution, shaped like
// std::uniform_real_distribution<double>, drawing from any uniform random
// bit generator whose values are uniform words of 64 or 32 bits.
//
// A draw is the double at or below a real uniform on [min(), max()), min()
// and max() the smaller and the larger of a() and b(), in either order:
// every double there with exactly its probability, max() never (for
// a() == b() it is a(), calling the engine not at all). Its bits are those
// of vqr_sample_flat given the same 64-bit words, which an engine g gives
// so:
//   g.min() == 0, g.max() == 2^64 - 1 (std::mt19937_64): one call a word,
//   the word the value;
//   g.min() == 0, g.max() == 2^32 - 1 (std::mt19937, std::random_device
//   where its unsigned int has 32 bits): two calls a word, the first call's
//   value its low 32 bits and the second's its high 32 bits, the order in
//   which std::generate_canonical weighs successive calls.
// An engine of any other range is refused at compile time: std::minstd_rand
// (values 1 to 2^31 - 2, 2^31 - 2 of them, so not 31 bits either), the
// 24- and 48-bit std::ranlux engines, and any whose min() is not 0; its
// values are no uniform 64-bit words, on which the exactness rests.
// std::independent_bits_engine<E, 64, std::uint64_t> makes 64-bit words
// of any engine E.
//
// The engine must not throw: the draw runs inside the C library, which an
// exception cannot cross, so an exception from the engine ends the program
// (std::terminate). Like the standard distributions, an object is not to
// be used from two threads at once; the engine is the caller's.
#ifndef VQR_FLAT_HPP
#define VQR_FLAT_HPP

#include <vqr/flat.h>

#include <cstdint>
#include <ios>
#include <istream>
#include <limits>
#include <ostream>

namespace vqr {

namespace flat_detail {

// Calls of the engine G a word: 1, 2, or 0 where G is refused.
template <class G> constexpr int calls_per_word()
{
    return static_cast<std::uint64_t>((G::min)()) != 0                     ? 0
           : static_cast<std::uint64_t>((G::max)()) == 0xffffffffffffffffu ? 1
           : static_cast<std::uint64_t>((G::max)()) == 0xffffffffu         ? 2
                                                                           : 0;
}

// The generator vqr_sample_flat calls, over an engine of type G.
template <class G, int calls = calls_per_word<G>()> struct words {
    static std::uint64_t word(void *) noexcept { return 0; } // refused: never called
};
template <class G> struct words<G, 1> {
    static std::uint64_t word(void *engine) noexcept
    {
        return static_cast<std::uint64_t>((*static_cast<G *>(engine))());
    }
};
template <class G> struct words<G, 2> {
    static std::uint64_t word(void *engine) noexcept
    {
        G &g = *static_cast<G *>(engine);
        const std::uint64_t low = static_cast<std::uint64_t>(g());
        return low | static_cast<std::uint64_t>(g()) << 32;
    }
};

} // namespace flat_detail

class flat_distribution {
public:
    typedef double result_type;

    class param_type {
    public:
        typedef flat_distribution distribution_type;

        param_type() : param_type(0.0) {}
        explicit param_type(double lower, double upper = 1.0) : a_(lower), b_(upper) {}

        double a() const { return a_; }
        double b() const { return b_; }

        friend bool operator==(const param_type &l, const param_type &r)
        {
            return l.a_ == r.a_ && l.b_ == r.b_;
        }
        friend bool operator!=(const param_type &l, const param_type &r) { return !(l == r); }

    private:
        double a_, b_;
    };

    flat_distribution() : flat_distribution(0.0) {}
    explicit flat_distribution(double lower, double upper = 1.0) : param_(lower, upper) {}
    explicit flat_distribution(const param_type &p) : param_(p) {}

    // Draws depend on nothing but the engine: there is nothing to reset.
    void reset() {}

    template <class G> result_type operator()(G &g) { return (*this)(g, param_); }
    template <class G> result_type operator()(G &g, const param_type &p)
    {
        static_assert(
            flat_detail::calls_per_word<G>() != 0,
            "vqr::flat_distribution takes an engine whose min() is 0 and whose max() is 2^64 - 1 or "
            "2^32 - 1; std::independent_bits_engine<E, 64, std::uint64_t> makes one of any engine E");
        return vqr_sample_flat(flat_detail::words<G>::word, &g, p.a(), p.b());
    }

    double a() const { return param_.a(); }
    double b() const { return param_.b(); }
    param_type param() const { return param_; }
    void param(const param_type &p) { param_ = p; }
    // The smaller and the larger bound (in parentheses, for a min or max
    // macro of the program's).
    result_type(min)() const { return b() < a() ? b() : a(); }
    result_type(max)() const { return b() < a() ? a() : b(); }

    friend bool operator==(const flat_distribution &l, const flat_distribution &r)
    {
        return l.param_ == r.param_;
    }
    friend bool operator!=(const flat_distribution &l, const flat_distribution &r) { return !(l == r); }

    // a() and b() in decimal, 17 significant digits, which read back as the
    // same doubles for every finite bound; the stream's format is restored.
    template <class C, class T>
    friend std::basic_ostream<C, T> &operator<<(std::basic_ostream<C, T> &os, const flat_distribution &d)
    {
        const std::ios_base::fmtflags flags = os.flags();
        const std::streamsize precision = os.precision();
        const C fill = os.fill(), space = os.widen(' ');
        os.flags(std::ios_base::dec | std::ios_base::scientific | std::ios_base::left);
        os.precision(std::numeric_limits<double>::max_digits10 - 1);
        os.fill(space);
        os << d.a() << space << d.b();
        os.fill(fill);
        os.precision(precision);
        os.flags(flags);
        return os;
    }
    // Reads what << writes; on failure d is unchanged.
    template <class C, class T>
    friend std::basic_istream<C, T> &operator>>(std::basic_istream<C, T> &is, flat_distribution &d)
    {
        const std::ios_base::fmtflags flags = is.flags();
        is.flags(std::ios_base::dec | std::ios_base::skipws);
        double lower = 0, upper = 0;
        if (is >> lower >> upper)
            d.param(param_type(lower, upper));
        is.flags(flags);
        return is;
    }

private:
    param_type param_;
};

} // namespace vqr

#endif
