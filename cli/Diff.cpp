// diff: the records of two files side by side, the n-th occurrence of a key
// in A paired with the n-th in B. The review step before a merge, and a CI
// gate: exit 0 only for the same records in the same order.

#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Options.h"
#include "cli/Streams.h"
#include "table/ResourceReader.h"

#include <algorithm>
#include <unordered_map>

namespace resmerge {

namespace {

constexpr int ExitDifferent = 1;
constexpr int ExitTrouble = 2;

struct Entry {
    std::string key;
    std::string value;
    long line;
};

// Every record with a key, as the reader gives them: no cap of the table.
bool ReadEntries(const std::string& given, std::vector<Entry>& entries) {
    ResourceReader reader;
    if (!OpenInput(given, reader))
        return false;
    while (!reader.AtEnd()) {
        ResourceRecord record = reader.ReadRecord();
        if (!record.Key.empty())
            entries.push_back({std::move(record.Key), std::move(record.Value),
                               static_cast<long>(record.KeyLine)});
    }
    if (reader.Failed()) {
        Message(ShownName(given) + ": reading failed: " + reader.ErrorText());
        return false;
    }
    return true;
}

// Marks the pairs that keep their relative order: the longest run of B
// positions that rises in A's order. Every other pair has moved.
std::vector<bool> InOrder(const std::vector<long>& bIndexOfPair) {
    const std::size_t n = bIndexOfPair.size();
    std::vector<std::size_t> tails;  // pair index ending the best run of each length
    std::vector<long> before(n, -1); // the pair before this one in its run
    for (std::size_t i = 0; i < n; ++i) {
        const auto pos =
            std::lower_bound(tails.begin(), tails.end(), bIndexOfPair[i],
                             [&](std::size_t t, long b) { return bIndexOfPair[t] < b; });
        if (pos != tails.begin())
            before[i] = static_cast<long>(*(pos - 1));
        if (pos == tails.end())
            tails.push_back(i);
        else
            *pos = i;
    }
    std::vector<bool> kept(n, false);
    for (long i = tails.empty() ? -1 : static_cast<long>(tails.back()); i >= 0; i = before[i])
        kept[static_cast<std::size_t>(i)] = true;
    return kept;
}

} // namespace

int Diff(const Options& options) {
    const std::string& fileA = options.operands[0];
    const std::string& fileB = options.operands[1];
    std::vector<Entry> a, b;
    if (!ReadEntries(fileA, a) || !ReadEntries(fileB, b))
        return ExitTrouble;

    // The n-th occurrence of a key in A meets the n-th in B.
    std::unordered_map<std::string_view, std::vector<long>> inB;
    for (std::size_t j = 0; j < b.size(); ++j)
        inB[b[j].key].push_back(static_cast<long>(j));
    std::unordered_map<std::string_view, std::size_t> seenInA;
    std::vector<long> pairOfA(a.size(), -1);
    std::vector<bool> pairedB(b.size(), false);
    std::vector<long> pairedBIndex; // B index of each pair, in A's order
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t n = seenInA[a[i].key]++;
        const auto it = inB.find(a[i].key);
        if (it == inB.end() || n >= it->second.size())
            continue;
        pairOfA[i] = it->second[n];
        pairedB[static_cast<std::size_t>(pairOfA[i])] = true;
        pairedBIndex.push_back(pairOfA[i]);
    }
    const std::vector<bool> kept = InOrder(pairedBIndex);

    bool different = false;
    const std::string nameA = ShownName(fileA);
    const std::string nameB = ShownName(fileB);
    const auto at = [](const std::string& shownFile, long line) {
        return shownFile + ":" + std::to_string(line) + ": ";
    };
    std::size_t pair = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Entry& ea = a[i];
        different = different || pairOfA[i] < 0;
        if (pairOfA[i] < 0) {
            Out().Line(at(nameA, ea.line) + "only in " + nameA + ": " + Shown(ea.key));
            continue;
        }
        const Entry& eb = b[static_cast<std::size_t>(pairOfA[i])];
        if (ea.value != eb.value) {
            different = true;
            Out().Line(at(nameA, ea.line) + "changed in " + nameB + ":" + std::to_string(eb.line) +
                       ": " + Shown(ea.key) + ": \"" + Shown(ea.value, true) + "\" -> \"" +
                       Shown(eb.value, true) + "\"");
        }
        if (!kept[pair++]) {
            different = true;
            Out().Line(at(nameA, ea.line) + "moved to " + nameB + ":" + std::to_string(eb.line) +
                       ": " + Shown(ea.key));
        }
    }
    for (std::size_t j = 0; j < b.size(); ++j) {
        if (pairedB[j])
            continue;
        different = true;
        Out().Line(at(nameB, b[j].line) + "only in " + nameB + ": " + Shown(b[j].key));
    }
    if (!FinishStandardOutput())
        return ExitTrouble;
    return different ? ExitDifferent : ExitOk;
}

} // namespace resmerge
