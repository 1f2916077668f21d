#include "merge3/TableEditor.h"

#include <algorithm>

namespace merge3 {

namespace {

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// How a record sits on its lines. A record alone on its lines (blanks and
// a comment of its own aside) is kept, removed and replaced as whole lines;
// one that shares a line with another record, by its own bytes.
struct Layout {
    std::size_t lineStart; // the blanks before the key start here
    bool startsLine;
    std::size_t tail; // after its blanks and comment: a line end, the next record, or the end
    bool endsLine;
    std::size_t lineEnd; // after the line end that follows, if any
};

Layout LayoutOf(const TableText& table, const PlacedRecord& r) {
    const std::string& b = table.bytes;
    const std::size_t limit = table.inputEnd;
    Layout l{};
    l.lineStart = r.KeyOffset;
    while (l.lineStart > 0 && IsBlank(b[l.lineStart - 1]))
        --l.lineStart;
    l.startsLine = l.lineStart == table.bodyStart || b[l.lineStart - 1] == '\n';
    std::size_t p = r.EndOffset;
    while (p < limit && (IsBlank(b[p]) || b[p] == '\r'))
        ++p;
    if (r.Closed && p < limit && b[p] == '/')
        p = std::min(limit, b.find('\n', p));
    l.tail = p;
    l.endsLine = p >= limit || b[p] == '\n';
    l.lineEnd = p < limit && b[p] == '\n' ? p + 1 : p;
    return l;
}

std::string_view LineWithoutEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool IsCommentLine(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '/';
}

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The comment lines directly above a record and where the first starts.
struct CommentBlock {
    std::size_t start;
    std::vector<std::string_view> lines; // without their line ends
};

CommentBlock CommentBlockAbove(const TableText& table, std::size_t i) {
    const std::string_view b = table.bytes;
    const Layout l = LayoutOf(table, table.records[i]);
    CommentBlock block{l.lineStart, {}};
    if (!l.startsLine)
        return block;
    while (block.start > table.bodyStart) {
        const std::size_t lf = block.start - 1;
        const std::size_t start =
            std::max(table.bodyStart, lf == 0 ? 0 : b.rfind('\n', lf - 1) + 1); // npos + 1 == 0
        const std::string_view line = LineWithoutEnd(b.substr(start, lf - start));
        if (start < table.records[i].previousEnd || !IsCommentLine(line))
            break;
        block.lines.insert(block.lines.begin(), line);
        block.start = start;
    }
    return block;
}

// Where, from `pos` at the start of a line, blank lines and then exactly
// `comments` end; npos when they do not stand there. A record added under
// a comment the table already has goes under that copy of it instead of
// bringing a second one.
std::size_t AfterSameComments(const TableText& table, std::size_t pos,
                              const std::vector<std::string_view>& comments) {
    const std::string_view b(table.bytes.data(), table.inputEnd);
    std::size_t matched = 0;
    while (matched < comments.size()) {
        const std::size_t lf = b.find('\n', pos);
        if (lf == std::string_view::npos)
            return std::string_view::npos;
        const std::string_view line = LineWithoutEnd(b.substr(pos, lf - pos));
        if (matched == 0 && IsBlankLine(line)) {
            pos = lf + 1;
            continue;
        }
        if (line != comments[matched])
            return std::string_view::npos;
        ++matched;
        pos = lf + 1;
    }
    return pos;
}

// What the last record of a file lacks once something follows it: the
// input may end before the "#" of its value, or before that of its key (a
// bare key reads as the key with an empty value). A lone "#" after a bare
// key would end the key, and the next record's key would be read as its
// value.
std::string_view MissingEnd(const PlacedRecord& r) {
    return !r.KeyClosed ? "##" : !r.Closed ? "#" : "";
}

} // namespace

void TableEditor::Pen::CopyTo(std::size_t pos) {
    if (pos <= cursor_)
        return;
    const std::string_view bytes = std::string_view(table_.bytes).substr(cursor_, pos - cursor_);
    cursor_ = pos;
    if (!write_ || bytes.size() < FlushSize) {
        out_.append(bytes);
        Flush(false);
        return;
    }
    // What no edit is about goes out as it stands, uncopied.
    Flush(true);
    lines_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    write_(bytes);
    written_ += bytes.size();
    last_ = bytes.back();
}

void TableEditor::Pen::Flush(bool all) {
    if (!write_ || out_.empty() || (!all && out_.size() < FlushSize))
        return;
    LineOfOut();
    write_(out_);
    written_ += out_.size();
    last_ = out_.back();
    out_.clear();
    counted_ = 0;
}

char TableEditor::Pen::Back() const {
    return out_.empty() ? last_ : out_.back();
}

void TableEditor::Pen::SkipTo(std::size_t pos) {
    cursor_ = std::max(cursor_, pos);
}

// The byte-order mark, where the table has one, stands before the first line.
void TableEditor::Pen::StartLine() {
    if (written_ + out_.size() > table_.bodyStart && Back() != '\n')
        out_.append(eol_);
}

std::size_t TableEditor::Pen::LineOfOut() {
    lines_ += static_cast<std::size_t>(
        std::count(out_.begin() + static_cast<long>(counted_), out_.end(), '\n'));
    counted_ = out_.size();
    return lines_ + 1;
}

void TableEditor::Pen::AppendText(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            out_.append(eol_);
        else
            out_.push_back(text[i]);
    }
}

void TableEditor::Pen::AppendRecord(const TableText& table, std::size_t record) {
    const PlacedRecord& r = table.records[record];
    AppendText(std::string_view(table.bytes).substr(r.KeyOffset, r.EndOffset - r.KeyOffset));
    out_.append(MissingEnd(r));
    out_.append(eol_);
}

void TableEditor::Pen::CopyRecord(std::size_t record) {
    const PlacedRecord& r = table_.records[record];
    const Layout l = LayoutOf(table_, r);
    CopyTo(l.startsLine && l.endsLine ? l.lineEnd : r.EndOffset);
    out_.append(MissingEnd(r));
}

TableEditor::TableEditor(const TableText& table, std::string lineEnd)
    : table_(table), pen_(table, std::move(lineEnd)), actions_(table.records.size(), Action::Keep) {
}

void TableEditor::Replace(std::size_t record, std::string_view value) {
    actions_[record] = Action::Replace;
    values_[record] = value;
}

void TableEditor::Delete(std::size_t record) {
    actions_[record] = Action::Delete;
}

void TableEditor::ReplaceWith(std::size_t record, Writer write) {
    actions_[record] = Action::Write;
    writers_[record] = std::move(write);
}

void TableEditor::InsertAfter(long record, std::string_view key, std::string_view value,
                              std::vector<std::string_view> comments) {
    std::string bytes;
    bytes.reserve(key.size() + value.size() + 2);
    bytes.append(key).append("#").append(value).append("#");
    inserts_[record].push_back({std::move(bytes), {}, std::move(comments)});
}

void TableEditor::InsertAfter(long record, const TableText& from, std::size_t fromRecord,
                              std::vector<std::string_view> comments) {
    const PlacedRecord& r = from.records[fromRecord];
    std::string bytes(std::string_view(from.bytes).substr(r.KeyOffset, r.EndOffset - r.KeyOffset));
    bytes.append(MissingEnd(r));
    inserts_[record].push_back({std::move(bytes), {}, std::move(comments)});
}

void TableEditor::InsertAfter(long record, Writer write) {
    inserts_[record].push_back({{}, std::move(write), {}});
}

void TableEditor::Inserts(const std::vector<Insert>& inserts, std::size_t pos, bool atLineStart) {
    std::vector<std::string_view> firstComments = inserts.front().comments;
    if (atLineStart && !firstComments.empty()) {
        const std::size_t after = AfterSameComments(table_, pos, firstComments);
        if (after != std::string_view::npos) {
            pos = after;
            firstComments.clear();
        }
    }
    pen_.CopyTo(pos);
    pen_.StartLine();
    for (std::size_t n = 0; n < inserts.size(); ++n) {
        const Insert& in = inserts[n];
        if (in.record.empty()) {
            in.write(pen_);
            continue;
        }
        for (const std::string_view line : n == 0 ? firstComments : in.comments)
            pen_.Append(line), pen_.Append(pen_.eol_);
        pen_.AppendText(in.record);
        pen_.Append(pen_.eol_);
    }
}

void TableEditor::WriteRecord(std::size_t i) {
    const PlacedRecord& r = table_.records[i];
    const Layout l = LayoutOf(table_, r);
    switch (actions_[i]) {
    case Action::Keep:
        break;
    case Action::Replace:
        // Written closed whatever the input lacked: a value given to a bare
        // key needs the "#" before it as much as after.
        pen_.CopyTo(r.KeyClosed ? r.ValueOffset : r.EndOffset);
        if (!r.KeyClosed)
            pen_.Append("#");
        pen_.AppendText(values_[i]);
        if (!r.Closed)
            pen_.Append("#");
        pen_.SkipTo(r.Closed ? r.EndOffset - 1 : r.EndOffset);
        break;
    case Action::Delete:
        if (l.startsLine && l.endsLine) {
            pen_.CopyTo(l.lineStart);
            pen_.SkipTo(l.lineEnd);
        } else {
            pen_.CopyTo(l.endsLine ? l.lineStart : r.KeyOffset);
            pen_.SkipTo(l.tail);
        }
        break;
    case Action::Write: {
        const bool whole = l.startsLine && l.endsLine;
        pen_.CopyTo(whole ? l.lineStart : r.KeyOffset);
        pen_.StartLine();
        writers_[i](pen_);
        if (!whole) {
            // What followed the record on its line starts the next one,
            // and a bare line end is not doubled.
            std::size_t q = r.EndOffset;
            while (q < table_.inputEnd && (IsBlank(table_.bytes[q]) || table_.bytes[q] == '\r'))
                ++q;
            if (q < table_.inputEnd && table_.bytes[q] == '\n')
                pen_.SkipTo(q + 1);
        }
        break;
    }
    }
}

std::string TableEditor::Finish() {
    pen_.out_.reserve(table_.bytes.size() + table_.bytes.size() / 8);
    Write();
    return std::move(pen_.out_);
}

void TableEditor::Finish(const std::function<void(std::string_view)>& write) {
    pen_.write_ = write;
    Write();
    pen_.Flush(true);
}

void TableEditor::Write() {
    const auto startInserts = inserts_.find(AtStart);
    if (startInserts != inserts_.end()) {
        const std::size_t pos =
            table_.records.empty() ? table_.inputEnd : CommentBlockAbove(table_, 0).start;
        Inserts(startInserts->second, pos,
                pos == table_.bodyStart || table_.bytes[pos - 1] == '\n');
    }
    for (std::size_t i = 0; i < table_.records.size(); ++i) {
        WriteRecord(i);
        const auto after = inserts_.find(static_cast<long>(i));
        if (after == inserts_.end())
            continue;
        const PlacedRecord& r = table_.records[i];
        std::size_t pos = pen_.cursor_;
        if (actions_[i] != Action::Write) {
            const Layout l = LayoutOf(table_, r);
            pos = l.endsLine ? l.lineEnd : r.EndOffset;
            pen_.CopyTo(pos);
            if (actions_[i] == Action::Keep)
                pen_.Append(MissingEnd(r));
        }
        Inserts(after->second, pos,
                pos > 0 && table_.bytes[pos - 1] == '\n' && pen_.Back() == '\n');
    }
    pen_.CopyTo(table_.bytes.size());
}

std::string LineEndOf(const TableText& table) {
    const std::size_t lf = table.bytes.find('\n');
    if (lf == std::string::npos)
        return "\r\n";
    return lf > 0 && table.bytes[lf - 1] == '\r' ? "\r\n" : "\n";
}

std::vector<std::string_view> CommentsAbove(const TableText& table, std::size_t record) {
    return CommentBlockAbove(table, record).lines;
}

} // namespace merge3
