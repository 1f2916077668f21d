// The whole data path as the window drives it: Load, Load-and-merge,
// Replace and Revert of random slots, Save, in a random order, each step
// checked against a small model written apart from the code: its own
// reading of the format (ReferenceReader), its own merge rule, its own idea
// of what Save refuses, warns about and writes, byte for byte.
//
// Files are read from memory; saves go to a folder under /dev/shm, since
// every save syncs.

#include "commands/Commands.h"
#include "fuzz/MemFile.h"
#include "fuzz/ReferenceReader.h"
#include "fuzz/ShmFolder.h"
#include "tests/support/FakeCommands.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::RecordedLines;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Bytes drawn from the few that matter to the format, so that short inputs
// make records, comments, repeated keys and everything Save must refuse.
std::string Text(FuzzedDataProvider& input, std::size_t maxLength) {
    static const std::string alphabet{"##\r\n\x1A/ \tkKkv\0\xff", 14};
    std::string bytes = input.ConsumeRandomLengthString(maxLength);
    for (char& c : bytes)
        c = alphabet[static_cast<unsigned char>(c) % alphabet.size()];
    return bytes;
}

// ---- The model ----------------------------------------------------------

struct Entry {
    std::string key, value, original;
};

constexpr std::size_t Room = 10'000;

struct Model {
    std::vector<Entry> entries;
    std::vector<std::string> log;

    void Clear() {
        entries.clear();
        log = {"Clear complete"};
    }
    bool Has(const std::string& key) const {
        for (const Entry& e : entries)
            if (e.key == key)
                return true;
        return false;
    }
    // Every record is logged by its value; every keyed record that fits is
    // stored, repeats included.
    void Load(const std::string& file) {
        for (const ResourceRecord& r : fuzz::ReadReference(file).records) {
            log.push_back(r.Value);
            if (!r.Key.empty() && entries.size() < Room)
                entries.push_back({r.Key, r.Value, r.Value});
        }
    }
    // Only keys not yet in the table, the first record of a key winning.
    void Merge(const std::string& file) {
        log = {"Merging: "};
        for (const ResourceRecord& r : fuzz::ReadReference(file).records) {
            if (r.Key.empty() || Has(r.Key) || entries.size() >= Room)
                continue;
            entries.push_back({r.Key, r.Value, r.Value});
            log.push_back("+++ " + r.Value);
        }
    }
    bool Replace(long n, const std::string& value) {
        if (n < 0 || n >= static_cast<long>(entries.size()))
            return false;
        entries[static_cast<std::size_t>(n)].value = value;
        return true;
    }
    bool Revert(long n) {
        if (n < 0 || n >= static_cast<long>(entries.size()))
            return false;
        entries[static_cast<std::size_t>(n)].value = entries[static_cast<std::size_t>(n)].original;
        return true;
    }
};

bool Has(const std::string& text, char c) {
    return text.find(c) != std::string::npos;
}

std::string Written(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

struct SavePlan {
    int refusals = 0;
    int warnings = 0;
    std::string bytes;
};

// "#" or Ctrl-Z anywhere cuts a record: refused. Otherwise a value that
// starts with a blank, tab or line break, or a CR in key or value, loses
// bytes on reading: written, with one warning for the record.
SavePlan PlanSave(const Model& model) {
    SavePlan plan;
    for (const Entry& e : model.entries) {
        const std::string both = e.key + e.value;
        if (Has(both, '#') || Has(both, '\x1A')) {
            ++plan.refusals;
            continue;
        }
        const char first = e.value.empty() ? 'x' : e.value.front();
        if (first == ' ' || first == '\t' || first == '\n' || first == '\r' || Has(both, '\r'))
            ++plan.warnings;
        plan.bytes += Written(e.key) + "#" + Written(e.value) + "#\r\n";
    }
    return plan;
}

// ---- The real thing, side by side ----------------------------------------

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SetFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

struct System {
    std::unique_ptr<EntryTable> table = std::make_unique<EntryTable>();
    RecordedLines keys, log;
    fuzz::MemFile input;
};

void CheckSame(const System& s, const Model& m) {
    Check(s.table->EntryCount() == static_cast<int>(m.entries.size()));
    Check(s.keys.lines.size() == m.entries.size());
    for (std::size_t n = 0; n < m.entries.size(); ++n) {
        const int i = static_cast<int>(n);
        Check(s.table->Keys()[n] == m.entries[n].key);
        Check(s.keys.lines[n] == m.entries[n].key);
        Check(s.table->IsFilled(i));
        Check(s.table->Values()[n] == m.entries[n].value);
        Check(s.table->OrigValues()[i] == m.entries[n].original);
    }
    Check(!s.table->IsFilled(static_cast<int>(m.entries.size())));
    Check(s.log.lines == m.log);
}

void LoadBoth(System& s, Model& m, const std::string& file, bool merge) {
    s.input.Set(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    GivenFileName dialog(s.input.Path());
    commands::Outcome outcome;
    if (merge) {
        outcome = commands::LoadAndMerge(*s.table, s.keys, s.log, dialog);
        m.Merge(file);
    } else {
        commands::Clear(*s.table, s.keys, s.log);
        outcome = commands::Load(*s.table, s.keys, s.log, dialog);
        m.Clear();
        m.Load(file);
    }
    Check(outcome.status == commands::Outcome::Status::Done);
}

void SaveBoth(System& s, const Model& m) {
    const fuzz::ShmFolder folder("datapath");
    const fs::path target = folder.Path() / "table.txt";
    const std::string old = "OLD#the file before the save#\r\n";
    SetFile(target, old);
    GivenFileName dialog(target);
    RecordedLines log;
    const commands::Outcome outcome = commands::Save(*s.table, log, dialog);
    const SavePlan plan = PlanSave(m);
    int refusals = 0, warnings = 0;
    for (const std::string& line : log.lines) {
        refusals += line.rfind("Not saved, the file format cannot store ", 0) == 0;
        warnings += line.rfind("Warning: ", 0) == 0;
    }
    Check(refusals == plan.refusals);
    if (plan.refusals > 0) {
        Check(outcome.status == commands::Outcome::Status::Refused);
        Check(warnings == 0);
        Check(FileBytes(target) == old);
    } else {
        Check(outcome.status == commands::Outcome::Status::Done);
        Check(warnings == plan.warnings);
        Check(FileBytes(target) == plan.bytes);
    }
    // No temporary file left beside it.
    Check(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()) == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static System system;
    FuzzedDataProvider input(data, size);
    Model model;

    LoadBoth(system, model, Text(input, 512), false);
    CheckSame(system, model);
    for (int step = 0; step < 16 && input.remaining_bytes() > 0; ++step) {
        const long n =
            input.ConsumeIntegralInRange<long>(-1, static_cast<long>(model.entries.size()) + 1);
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0:
            LoadBoth(system, model, Text(input, 512), true);
            break;
        case 1: {
            const std::string value = Text(input, 32);
            Check(system.table->Replace(static_cast<int>(n), value) == model.Replace(n, value));
            break;
        }
        case 2:
            Check(system.table->Revert(static_cast<int>(n)) == model.Revert(n));
            break;
        case 3: {
            const std::string probe = Text(input, 8);
            Check((system.table->FirstSlot(probe) >= 0) == (!probe.empty() && model.Has(probe)));
            break;
        }
        default:
            SaveBoth(system, model);
            break;
        }
        CheckSame(system, model);
    }
    SaveBoth(system, model);
    return 0;
}
