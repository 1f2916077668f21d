#pragma once

#include "catalog/KeyedTable.h"
#include "cli/Options.h"
#include "memory/Memory.h"

// The translation memory the commands build from what they are given: the
// table's own translations, each by the text it was made from (so that a
// key whose source changed, and an obsolete key, still teach), and each
// --memory, a pair of tables or a PO file.
namespace resmerge {

// Suggestions below this score are more often wrong than of help; see
// bench/README.md, "Translation memory".
constexpr int DefaultMinScore = 75;

// A number option's value from 0 to `most`, or `fallback` where it was not
// given; throws UsageError for anything else.
int NumberOption(const std::string& text, int fallback, int most, const char* option);

// --min-score, or the default; throws UsageError for a wrong one.
int MinScoreOf(const Options& options);

// Fills and indexes `memory`; false after telling the user what could not
// be read.
bool BuildMemory(const Options& options, const catalog::KeyedTable& table,
                 const catalog::KeyedTable& source, const catalog::KeyedTable& previous,
                 memory::Memory& memory);

} // namespace resmerge
