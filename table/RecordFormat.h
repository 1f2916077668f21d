#pragma once

#include <array>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The rules of the record format "KEY#value#", in one place: the reader, the
// writer and the check before a save all take them from here, so they cannot
// drift apart. (The fuzz targets keep their own copy on purpose: a second,
// independent reading is what finds a fault in this one.)
namespace record_format {

// Ends a key and ends a value.
inline constexpr char FieldEnd = '#';
// Text mode on input drops every CR ...
inline constexpr char DroppedOnRead = '\r';
// ... and ends the input at the first Ctrl-Z.
inline constexpr char InputEnd = '\x1A';
// Where a key would start, opens a comment that runs to the end of the line.
inline constexpr char CommentStart = '/';
inline constexpr char CommentEnd = '\n';

// Text mode on output writes each LF as CR LF; a record ends with the field
// end and a line break.
inline constexpr std::string_view LineBreakWritten = "\r\n";
inline constexpr std::string_view RecordEndWritten = "#\r\n";

// Appends `text` as text mode writes it: each LF as CR LF, every other byte,
// NUL included, as it is.
inline void AppendWritten(std::string& out, std::string_view text) {
    // Appends by pointer and length: appending an iterator range goes through
    // std::string's general replace, twice the work on every field of a save.
    std::size_t from = 0;
    for (std::size_t lf; (lf = text.find('\n', from)) != std::string_view::npos; from = lf + 1) {
        out.append(text.data() + from, lf - from);
        out.append(LineBreakWritten);
    }
    out.append(text.data() + from, text.size() - from);
}

// Appends one record as the file holds it: key, "#", value, "#", line break.
inline void AppendRecord(std::string& out, std::string_view key, std::string_view value) {
    AppendWritten(out, key);
    out.push_back(FieldEnd);
    AppendWritten(out, value);
    out.append(RecordEndWritten);
}

// Skipped before the first byte of a key or a value. NUL is no blank.
constexpr bool IsLeadingBlank(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The bytes that interrupt a run of ordinary bytes inside a key or value.
inline constexpr std::array<bool, 256> FieldStops = [] {
    std::array<bool, 256> stops{};
    stops[static_cast<unsigned char>(FieldEnd)] = true;
    stops[static_cast<unsigned char>(DroppedOnRead)] = true;
    stops[static_cast<unsigned char>(InputEnd)] = true;
    return stops;
}();

// The first stop byte in [p, end), or end. Values are long and stops are
// rare, so this scan is where reading and the check before a save spend
// their time: sixteen bytes at a time. With `lines`, the LFs before the stop
// are added to it in the same pass: the reader counts the lines its
// messages name without a second look at every byte (bench/README.md,
// "Figures behind the code"). Inlined where it is called, the
// counting goes where `lines` is null.
[[gnu::always_inline]] inline const unsigned char*
FindStop(const unsigned char* p, const unsigned char* const end, std::size_t* lines = nullptr) {
#if defined(__SSE2__)
    if (end - p >= 16) {
        const __m128i fieldEnd = _mm_set1_epi8(FieldEnd);
        const __m128i dropped = _mm_set1_epi8(DroppedOnRead);
        const __m128i inputEnd = _mm_set1_epi8(InputEnd);
        const __m128i lineEnd = _mm_set1_epi8('\n');
        // The stops in the sixteen bytes at `at`, shifted right by `skip`;
        // the LFs before the first of them (or all) go to `lines`.
        const auto stopsAt = [&](const unsigned char* at, int skip) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i hits =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, fieldEnd), _mm_cmpeq_epi8(v, dropped)),
                             _mm_cmpeq_epi8(v, inputEnd));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)) >> skip;
            if (lines != nullptr) {
                unsigned lfs =
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lineEnd))) >> skip;
                if (mask != 0)
                    lfs &= (1u << __builtin_ctz(mask)) - 1;
                // A bit at a time: few lines end in sixteen bytes, and
                // __builtin_popcount is a call without the POPCNT instruction.
                for (; lfs != 0; lfs &= lfs - 1)
                    ++*lines;
            }
            return mask;
        };
        for (; end - p >= 16; p += 16) {
            if (const unsigned mask = stopsAt(p, 0))
                return p + __builtin_ctz(mask);
        }
        if (p == end)
            return end;
        // The last few bytes in one more load that ends at `end`; the bytes
        // it takes again, before p, are known to be no stops and are not
        // counted again.
        const unsigned char* const last = end - 16;
        const unsigned mask = stopsAt(last, static_cast<int>(p - last));
        return mask != 0 ? p + __builtin_ctz(mask) : end;
    }
#endif
    for (; p != end && !FieldStops[*p]; ++p) {
        if (lines != nullptr && *p == '\n')
            ++*lines;
    }
    return p;
}

// What a key or value written as it is would lose on the next read. The
// first two cut the record short and shift or end everything after it; the
// others lose bytes of this one field only.
struct FieldLoss {
    bool fieldEnd = false;     // holds "#"
    bool inputEnd = false;     // holds Ctrl-Z
    bool leadingBlank = false; // starts with a blank, tab or line break
    bool droppedByte = false;  // holds a CR
    bool commentStart = false; // a key starting with "/" reads as a comment

    bool BreaksRecord() const { return fieldEnd || inputEnd; }
    bool Any() const { return BreaksRecord() || leadingBlank || droppedByte || commentStart; }
};

inline FieldLoss LossOf(std::string_view text, bool isKey) {
    FieldLoss loss;
    // One pass over the text for all three stops: the check runs on every
    // record of every save.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while ((p = FindStop(p, end)) != end) {
        loss.fieldEnd |= *p == static_cast<unsigned char>(FieldEnd);
        loss.inputEnd |= *p == static_cast<unsigned char>(InputEnd);
        loss.droppedByte |= *p == static_cast<unsigned char>(DroppedOnRead);
        ++p;
    }
    if (!text.empty()) {
        const auto first = static_cast<unsigned char>(text.front());
        loss.leadingBlank = IsLeadingBlank(first);
        loss.commentStart = isKey && first == CommentStart;
    }
    return loss;
}

} // namespace record_format
