#pragma once

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The byte scans that po export and po import spend their time in, sixteen
// bytes at a time: a byte at a time, they cost more than a whole merge of
// the same tables (bench/README.md, "Figures behind the code").
namespace po::scan {

// The first byte of [p, p + n) for which `stop` holds; n for none. `wide`
// gives, for sixteen bytes, the mask of those that may stop: a superset is
// fine, each byte it marks is asked of `stop` again.
template <typename Stop, typename Wide>
[[gnu::always_inline]] inline std::size_t First(const char* p, std::size_t n, Stop stop,
                                                [[maybe_unused]] Wide wide) {
    std::size_t i = 0;
#if defined(__SSE2__)
    while (n - i >= 16) {
        int mask = wide(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        while (mask != 0) {
            const int at = __builtin_ctz(static_cast<unsigned>(mask));
            if (stop(static_cast<unsigned char>(p[i + static_cast<std::size_t>(at)])))
                return i + static_cast<std::size_t>(at);
            mask &= mask - 1;
        }
        i += 16;
    }
#endif
    for (; i < n; ++i)
        if (stop(static_cast<unsigned char>(p[i])))
            return i;
    return n;
}

#if defined(__SSE2__)
// The lanes of `v` equal to `c`, as a mask.
inline int Equal(__m128i v, char c) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
}
// The lanes of `v` at most `c` (unsigned), as a mask.
inline int AtMost(__m128i v, unsigned char c) {
    const __m128i limit = _mm_set1_epi8(static_cast<char>(c));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, limit), limit));
}
// The lanes of `v` at 0x80 or above, as a mask.
inline int High(__m128i v) {
    return _mm_movemask_epi8(v);
}
#endif

} // namespace po::scan
