#include "text/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text {

namespace {

// Where the ASCII run at `p` ends, counting its line ends: most tables are
// ASCII almost throughout, and this pass runs beside the reader's own on
// every byte, so it takes sixteen bytes at a time.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end,
                               std::size_t& lines) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    // Sixty-four bytes a round; line ends are summed per byte lane (each lane
    // takes at most 4 a round, so 63 rounds stay below 256) and added up
    // only then.
    __m128i counts = zero;
    int rounds = 0;
    auto addCounts = [&] {
        const __m128i sums = _mm_sad_epu8(counts, zero);
        lines += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) +
                                          _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
        counts = zero;
        rounds = 0;
    };
    while (end - p >= 64) {
        const auto* q = reinterpret_cast<const __m128i*>(p);
        const __m128i v0 = _mm_loadu_si128(q), v1 = _mm_loadu_si128(q + 1),
                      v2 = _mm_loadu_si128(q + 2), v3 = _mm_loadu_si128(q + 3);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3))) != 0)
            break;
        counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v0, lf));
        counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v1, lf));
        counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v2, lf));
        counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v3, lf));
        if (++rounds == 63)
            addCounts();
        p += 64;
    }
    addCounts();
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(v) != 0)
            break;
        lines += static_cast<std::size_t>(
            __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))));
        p += 16;
    }
#endif
    while (p != end && *p < 0x80) {
        lines += *p == '\n';
        ++p;
    }
    return p;
}

} // namespace

void Utf8Scan::Fault(std::size_t invalidBytes) {
    if (faultLine_ == 0)
        faultLine_ = line_;
    invalid_ += invalidBytes;
}

// Counts as the decoder reads: a sequence cut short leaves each of its bytes
// invalid, and the byte that cut it is looked at again as a start.
void Utf8Scan::Feed(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p != end) {
        // A line end is ASCII: it never continues a sequence, so only the
        // ASCII runs are counted.
        if (pending_ > 0) {
            if (*p < lo_ || *p > hi_) {
                Fault(static_cast<std::size_t>(taken_));
                pending_ = taken_ = 0;
                continue;
            }
            lo_ = 0x80;
            hi_ = 0xBF;
            ++taken_;
            if (--pending_ == 0) {
                ++sequences_;
                taken_ = 0;
            }
            ++p;
            continue;
        }
        p = SkipAscii(p, end, line_);
        if (p == end)
            break;
        const Utf8Lead lead = LeadOf(*p);
        ++p;
        if (lead.length < 2) {
            Fault(1);
            continue;
        }
        pending_ = lead.length - 1;
        taken_ = 1;
        lo_ = lead.lo;
        hi_ = lead.hi;
    }
}

void Utf8Scan::Finish() {
    if (pending_ > 0)
        Fault(static_cast<std::size_t>(taken_));
    pending_ = taken_ = 0;
}

std::size_t DecodeUtf8(std::string_view bytes, char32_t& c) {
    if (bytes.empty())
        return 0;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const Utf8Lead lead = LeadOf(b0);
    const auto length = static_cast<std::size_t>(lead.length);
    if (length == 0 || bytes.size() < length)
        return 0;
    // The payload bits of the first byte: 7, 5, 4 or 3 of them.
    c = length == 1 ? b0 : b0 & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (i == 1 ? (b < lead.lo || b > lead.hi) : (b & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (b & 0x3Fu);
    }
    return length;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace text
