/*
 * Carries a three-way merge of tables from option strings to written output. The options and the
 * three tables are made first; MergeByKey then refuses sides that cannot be merged by key, or runs
 * the merge, and its result feeds the conflict messages and the bytes to write. Nothing is kept
 * between calls: the same MergeOptions has to go to each step, so that the marker size checked is
 * the one merged with and the messages name the sides alike.
 */
#include "cli/KeyMerge.h"

#include "cli/Escaping.h"
#include "cli/Options.h"
#include "cli/Report.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "merge3/Markers.h"
#include "save/SystemCalls.h"

#include <cerrno>
#include <charconv>
#include <unistd.h>

namespace resmerge {

merge3::MergeOptions MergeOptionsOf(const std::vector<std::string>& labels,
                                    const std::string& markerSize) {
    merge3::MergeOptions options;
    if (labels.size() > 3)
        throw UsageError{"-L is taken at most three times: OURS, BASE and THEIRS"};
    // Labels go by position, in the order OURS, BASE, THEIRS, while the side numbers further down
    // start with BASE. With fewer than three, the remaining sides keep their default labels.
    std::string* const slots[] = {&options.oursLabel, &options.baseLabel, &options.theirsLabel};
    for (std::size_t i = 0; i < labels.size(); ++i)
        *slots[i] = labels[i];
    // An empty string counts as the option not given and leaves the default size.
    if (!markerSize.empty()) {
        int size = 0;
        const char* const end = markerSize.data() + markerSize.size();
        const auto [at, error] = std::from_chars(markerSize.data(), end, size);
        // The whole text must be the number: "7x" stops before the end, "abc" and a value too big
        // for int give an error, and "0" and "1001" fall outside the range.
        if (error != std::errc() || at != end || size < 1 || size > 1000)
            throw UsageError{"--marker-size needs a number from 1 to 1000, not '" +
                             Shown(markerSize) + "'"};
        options.markerSize = size;
    }
    return options;
}

namespace {

// A pipe has no start to come back to: its bytes are kept first, and read
// as a file of them.
bool ReadStandardInput(merge3::TableText& table, std::string& error) {
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        // Each read may return fewer bytes than the buffer holds, so only 0 ends the input; errno
        // is taken at once on failure, before another call can change it.
        const ssize_t n = ReadSome(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            error = SystemMessage(errno);
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return merge3::TableFromBytes(std::move(bytes), table, error);
}

} // namespace

bool ReadMergeInput(const std::string& given, merge3::TableText& table,
                    const std::string& consequence) {
    std::string error;
    // Both readers fill the same table and error, so the message below serves a file and standard
    // input alike.
    if (given == "-" ? ReadStandardInput(table, error) : merge3::ReadTableFile(given, table, error))
        return true;
    Message(ShownName(given) + ": cannot read: " + ReasonText(error) + consequence);
    return false;
}

// Stops at the first side with a problem, in the order BASE, OURS, THEIRS. Within a side the
// marker is looked for first, so it is the one reported even when the line that is no table comes
// earlier.
NotByKey WhyNotByKey(const merge3::TableText& base, const merge3::TableText& ours,
                     const merge3::TableText& theirs, int markerSize) {
    const merge3::TableText* const sides[] = {&base, &ours, &theirs};
    for (int i = 0; i < 3; ++i) {
        const merge3::TableText& table = *sides[i];
        // Only the bytes before inputEnd are searched for markers.
        const std::string_view read = std::string_view(table.bytes).substr(0, table.inputEnd);
        if (const std::size_t line = merge3::FirstMarkerLine(read, markerSize))
            return {i, line, true, {}};
        if (table.notTableLine != 0)
            return {i, table.notTableLine, false, table.notTableWhy};
    }
    return {};
}

// Needs a side from 0 to 2, as it indexes the labels directly; the array follows the numbering of
// WhyNotByKey, not the order of -L.
std::string NotByKeyText(const NotByKey& why, const merge3::MergeOptions& options) {
    const std::string* const labels[] = {&options.baseLabel, &options.oursLabel,
                                         &options.theirsLabel};
    const std::string line = std::to_string(why.line);
    return Shown(*labels[why.side]) + (why.marker
                                           ? " holds a conflict marker at line " + line
                                           : " is no table: line " + line + " holds " + why.why);
}

merge3::MergeResult MergeByKey(const merge3::TableText& base, const merge3::TableText& ours,
                               const merge3::TableText& theirs, const merge3::MergeOptions& options,
                               std::string& why) {
    if (const NotByKey notByKey = WhyNotByKey(base, ours, theirs, options.markerSize);
        notByKey.side >= 0) {
        // The result returned here is a default one, so a caller has to look at why before using
        // it.
        why = NotByKeyText(notByKey, options);
        return {};
    }
    merge3::MergeResult result = merge3::Merge(base, ours, theirs, options);
    // Assigned on this path too, so text left in why from an earlier call does not survive.
    // Conflicts of single keys are not told here; they stay in the result.
    why = Shown(result.fileConflict);
    return result;
}

namespace {

const std::string& LabelOf(merge3::Side side, const merge3::MergeOptions& options) {
    switch (side) {
    case merge3::Side::Base:
        return options.baseLabel;
    case merge3::Side::Ours:
        return options.oursLabel;
    default:
        return options.theirsLabel;
    }
}

// "lines 3 and 9", "lines 3, 5 and 9".
std::string Lines(const std::vector<std::size_t>& lines) {
    std::string text = "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += i + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    return text;
}

} // namespace

void ReportConflicts(const std::string& file, const merge3::MergeResult& result,
                     const merge3::MergeOptions& options) {
    for (const merge3::Conflict& c : result.conflicts) {
        std::string twice;
        for (const merge3::HeldTwice& h : c.heldTwice)
            twice += (twice.empty() ? " (held twice in " : "; in ") +
                     Shown(LabelOf(h.side, options)) + ": " + Lines(h.lines);
        Err().Line(Where(file, c.line) + "conflict: " + Shown(c.key) +
                   (twice.empty() ? "" : twice + ")"));
    }
}

// The callback only supplies the bytes; opening, saving and the outcome returned are
// WriteOutput's.
bool WriteMerged(const std::string& output, const std::string& bytes) {
    return WriteOutput(output, [&](save::Sink& out) { out.Write(bytes); });
}

} // namespace resmerge
