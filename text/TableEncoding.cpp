/*
 * Picks the encoding of a table, from a number, a name, the user's locale or the byte counts of
 * scanned files. Each way ends in a pointer to a code page's table, where null stands for UTF-8.
 */
#include "text/TableEncoding.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace text {

namespace {

// A tie goes to the code page: one valid sequence and one invalid byte is not UTF-8, while pure
// ASCII is.
bool TakenAsUtf8(const Utf8Scan& file) {
    return file.InvalidBytes() == 0 || file.Sequences() > file.InvalidBytes();
}

} // namespace

std::optional<TableEncoding> TableEncoding::CodePage(int number) {
    if (const auto* table = CodePageTable::Find(number))
        return TableEncoding(table);
    return std::nullopt;
}

std::optional<TableEncoding> TableEncoding::Named(std::string_view name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper == "UTF-8" || upper == "UTF8")
        return Utf8();
    if (upper == "GBK")
        return CodePage(936);
    std::string_view digits = upper;
    for (std::string_view prefix : {"WINDOWS-", "CP"}) {
        if (digits.starts_with(prefix)) {
            digits.remove_prefix(prefix.size());
            break;
        }
    }
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Rejects an empty rest and trailing characters, so "CP" and "1251x" name nothing.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return CodePage(number);
}

TableEncoding TableEncoding::OfUserLocale() {
    // The number must have a table, as a null result here would mean UTF-8.
    return TableEncoding(CodePageTable::Find(CodePageTable::NumberForUserLocale()));
}

TableEncoding TableEncoding::Of(const Utf8Scan& file) {
    return TakenAsUtf8(file) ? Utf8() : OfUserLocale();
}

TableEncoding
TableEncoding::Of(std::initializer_list<std::reference_wrapper<const Utf8Scan>> files) {
    // One file that fails the test moves them all to the locale's code page; an empty list gives
    // UTF-8.
    return std::all_of(files.begin(), files.end(), TakenAsUtf8) ? Utf8() : OfUserLocale();
}

} // namespace text
