/*
 * Gathers from a table's raw bytes what its records leave out. Feed takes blocks cut anywhere and
 * joins each line's start in line_; at an LF, EndLine files the line as a marker, as an ignore
 * comment or not at all, under the number in number_. Finish must follow the last Feed, or a last
 * line without an LF is lost. IgnoredAt and DropBefore go by record line, which must not step
 * back, since dropped entries are gone.
 */
#include "checks/TableLines.h"

namespace checks {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

} // namespace

bool IsConflictMarker(std::string_view line) {
    if (line.size() < 7)
        return false;
    const char c = line[0];
    if (c != '<' && c != '|' && c != '=' && c != '>')
        return false;
    // A line of one repeated character gives npos here, which passes; the size test below then
    // takes seven "=" and refuses eight.
    if (line.find_first_not_of(c) < 7)
        return false;
    return line.size() == 7 || line[7] == ' ';
}

bool ParseIgnore(std::string_view line, Mask& ids, std::vector<std::string>* unknown) {
    line = TrimLeft(line);
    if (line.empty() || line.front() != '/')
        return false;
    line = TrimLeft(line.substr(1));
    constexpr std::string_view Tag = "resmerge:";
    if (!line.starts_with(Tag))
        return false;
    line = TrimLeft(line.substr(Tag.size()));
    constexpr std::string_view Ignore = "ignore";
    // The word must end here: "ignored printf" is no ignore comment.
    if (!line.starts_with(Ignore) || (line.size() > Ignore.size() && !IsBlank(line[Ignore.size()])))
        return false;
    line.remove_prefix(Ignore.size());
    ids = 0;
    while (!line.empty()) {
        const std::size_t from = line.find_first_not_of(" \t,");
        if (from == std::string_view::npos)
            break;
        line.remove_prefix(from);
        const std::size_t end = std::min(line.find_first_of(" \t,"), line.size());
        const std::string_view word = line.substr(0, end);
        // A name that is unknown or may not be silenced sets no bit, yet the line still counts as
        // an ignore comment, perhaps with an empty mask.
        if (const CheckInfo* c = Find(word); c != nullptr && c->chosen)
            ids |= Bit(c->id);
        else if (unknown != nullptr)
            unknown->emplace_back(word);
        line.remove_prefix(end);
    }
    return true;
}

void TableLines::Feed(std::string_view bytes) {
    while (!ended_ && !bytes.empty()) {
        const std::size_t stop = bytes.find_first_of("\n\x1A");
        const std::string_view part = bytes.substr(0, stop);
        if (line_.size() < Kept)
            line_.append(part.substr(0, Kept - line_.size()));
        if (stop == std::string_view::npos)
            return;
        if (bytes[stop] == '\x1A') {
            Finish();
            return;
        }
        EndLine();
        ++number_;
        bytes.remove_prefix(stop + 1);
    }
}

void TableLines::Finish() {
    if (ended_)
        return;
    if (!line_.empty())
        EndLine();
    ended_ = true;
}

void TableLines::EndLine() {
    std::string_view line = line_;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (IsConflictMarker(line)) {
        markers_.push_back({number_, std::string(line.substr(0, 80))});
    } else if (Mask ids = 0; ParseIgnore(line, ids)) {
        const auto above = ignores_.find(number_ - 1);
        ignores_[number_] = ids | (above == ignores_.end() ? 0 : above->second);
    }
    line_.clear();
}

Mask TableLines::IgnoredAt(long line) const {
    const auto it = ignores_.find(line - 1);
    return it == ignores_.end() ? 0 : it->second;
}

void TableLines::DropBefore(long line) {
    // The comment right above `line` is still wanted.
    ignores_.erase(ignores_.begin(), ignores_.lower_bound(line - 1));
}

} // namespace checks
