/*
 * Checks UTF-8 over input that arrives in pieces and finds the line of the first fault. Feed
 * carries over how many continuation bytes are still due and the range allowed for the next, so a
 * character may be split between calls. Finish must follow the last Feed, as only it faults a
 * character cut off by the end.
 */
#include "table/Utf8Scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Where the ASCII run at `p` ends, eight bytes at a time: most tables are
// ASCII almost throughout.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if ((word & 0x8080808080808080ull) != 0)
            break;
        p += 8;
    }
    while (p != end && *p < 0x80)
        ++p;
    return p;
}

} // namespace

void Utf8Scan::Feed(std::string_view bytes) {
    if (!Valid())
        return;
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    const unsigned char* p = begin;
    const unsigned char* fault = nullptr;
    while (p != end) {
        if (pending_ > 0) {
            if (*p < lo_ || *p > hi_) {
                fault = p;
                break;
            }
            // Only the first continuation byte has a narrowed range. A two-byte lead sets no range
            // itself and relies on this reset.
            lo_ = 0x80;
            hi_ = 0xBF;
            --pending_;
            ++p;
            continue;
        }
        p = SkipAscii(p, end);
        if (p == end)
            break;
        const unsigned char b = *p;
        if (b >= 0xC2 && b <= 0xDF) {
            pending_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            pending_ = 2;
            // After E0, a byte from 80 to 9F would make an overlong form; after ED, one from A0 to
            // BF would make a surrogate.
            lo_ = b == 0xE0 ? 0xA0 : 0x80;
            hi_ = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            pending_ = 3;
            lo_ = b == 0xF0 ? 0x90 : 0x80;
            hi_ = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            fault = p;
            break;
        }
        ++p;
    }
    // Lines are counted only up to the fault: its line is all that is asked.
    line_ += static_cast<std::size_t>(std::count(begin, fault ? fault : end, '\n'));
    if (fault != nullptr)
        faultLine_ = line_;
}

void Utf8Scan::Finish() {
    if (Valid() && pending_ > 0)
        faultLine_ = line_;
    pending_ = 0;
}

std::size_t FirstNonUtf8Line(std::string_view bytes) {
    Utf8Scan scan;
    scan.Feed(bytes);
    scan.Finish();
    return scan.FaultLine();
}
