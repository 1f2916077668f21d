#pragma once

#include "text/CodePageTable.h"
#include "text/Utf8.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Which encoding a table's bytes are in, and the one rule that decides it
// for a file read: the window shows a table in it (text::Encoding adds the
// conversion to widget text on top), check names it, and resmerge writes
// PO files in it. Plain C++.
namespace text {

// UTF-8, or one of the Windows code pages of CodePageTable. A small value.
class TableEncoding {
public:
    static TableEncoding Utf8() { return TableEncoding(nullptr); }
    // Code page `number` (1252, 1251, 932, ...) when it is one of
    // CodePageTable::Numbers(), else nullopt.
    static std::optional<TableEncoding> CodePage(int number);
    // As a user or a PO header names it: "UTF-8", "CP1251", "Windows-1251"
    // or "1251", in any letter case, and gettext's "GBK" for code page 936;
    // nullopt for any other name.
    static std::optional<TableEncoding> Named(std::string_view name);
    // The code page Windows gives the language of the user's locale; see
    // CodePageTable::NumberForUserLocale.
    static TableEncoding OfUserLocale();

    // The rule, the same in the window and in every command of resmerge: a
    // file is UTF-8 when no byte of it is invalid, or when its valid
    // sequences of two bytes or more outnumber its invalid bytes; otherwise
    // it is in the code page of the user's locale. A legacy code page's
    // letters are high bytes that seldom form UTF-8 by chance, while a
    // UTF-8 table that met a stray byte or two still holds mostly UTF-8:
    // counting both keeps the latter's letters readable, its stray bytes
    // kept as they are.
    static TableEncoding Of(const Utf8Scan& file);
    // Of files that become one text (a PO file of a table and its source):
    // UTF-8 when each of them is, since one in a code page makes the others'
    // letters that code page's too.
    static TableEncoding Of(std::initializer_list<std::reference_wrapper<const Utf8Scan>> files);

    bool IsUtf8() const { return table_ == nullptr; }
    // The code page's tables; nullptr for UTF-8.
    const CodePageTable* Table() const { return table_; }
    // "UTF-8", "Windows-1252".
    std::string Name() const { return IsUtf8() ? "UTF-8" : table_->Name(); }

    bool operator==(const TableEncoding& other) const = default;

private:
    explicit TableEncoding(const CodePageTable* table) : table_(table) {}

    const CodePageTable* table_; // nullptr for UTF-8
};

} // namespace text
