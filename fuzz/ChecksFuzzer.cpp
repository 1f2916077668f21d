// Every check of a translation against its source, on any pair of values:
// none may throw, overflow or run away, whatever numbers, braces and
// nesting the values hold. The input's first zero byte splits the pair.

#include "checks/BraceFormat.h"
#include "checks/PairChecks.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Same(std::string_view bytes) {
    return std::string(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    const std::string_view source = input.substr(0, cut);
    const std::string_view translation =
        cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    checks::CheckPair(source, translation, ~checks::Mask(0), Same);
    // A value's placeholders agree with themselves. (Its printf may not:
    // a position beyond any call is a finding even where the source has it.)
    if (!checks::BraceDifferences(source, source).empty())
        std::abort();
    return 0;
}
