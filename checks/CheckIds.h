#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Every check resmerge check runs, by its short id: the ones that compare a
// translation with its source, the conflict markers, and the checks of a
// table as the window would load it. The ids are what users write in
// --checks and in ignore comments, and what CI tools show as rule names, so
// they never change.
namespace checks {

enum class Level { Note, Warning, Error };

enum class Id : unsigned {
    // Compare each translation with its source value.
    Printf,
    PrintfAdded,
    Braces,
    Newlines,
    Whitespace,
    Accelerator,
    Unchanged,
    Empty,
    // Lines of the table itself.
    Markers,
    // What loading the table meets; always on.
    DuplicateKey,
    NoRoom,
    CarriageReturn,
    Unfaithful,
    CtrlZ,
    NotUtf8,
    Count
};

using Mask = std::uint32_t;
constexpr Mask Bit(Id id) {
    return Mask{1} << static_cast<unsigned>(id);
}

struct CheckInfo {
    Id id;
    std::string_view name;
    std::string_view summary; // a line that names the fault: "A key held twice"
    Level level;
    bool byDefault;   // on unless --checks leaves it out
    bool needsSource; // compares with the source table
    bool chosen;      // --checks and ignore comments name it; else always on
    std::string_view description;
};

// In the order of Id.
std::span<const CheckInfo> All();
const CheckInfo& Info(Id id);
// The check of this id, or nullptr.
const CheckInfo* Find(std::string_view name);
std::string_view LevelName(Level level); // "error", "warning", "note"

// The checks that --checks may name and that run without it.
Mask Defaults();

// Reads a --checks list: ids separated by commas, with "default" for the
// checks that run without the option and "all" for every one. False, with
// the word that is no such check in `error`, for anything else.
bool ParseList(std::string_view list, Mask& mask, std::string& error);

} // namespace checks
