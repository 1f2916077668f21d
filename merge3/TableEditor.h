#pragma once

#include "merge3/TableText.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace merge3 {

// Edits of a table made on its bytes, so that every byte no edit is about
// stays: comments, blank lines, each record's line end, the encoding. A
// replaced value takes only the value's bytes; a deleted record takes its
// line (a record sharing its line with another, only its own bytes); a new
// record goes on a line of its own after a given record, in the line end
// the file uses, and gets the "#" a bare last record lacked before it.
//
// Every edit is asked first, then Finish writes them all in one pass over
// the bytes, in the order of the file.
class TableEditor {
public:
    // Where writing stands, for an edit that writes its own bytes (a merge's
    // conflict fence).
    class Pen {
    public:
        // Copies the table's bytes up to `pos`, from where the last copy
        // or skip ended.
        void CopyTo(std::size_t pos);
        // Leaves the table's bytes before `pos` out.
        void SkipTo(std::size_t pos);
        // Ends the line written so far, unless it is ended (or none is).
        void StartLine();
        // The line of the result the next byte written starts on.
        std::size_t LineOfOut();
        void Append(std::string_view bytes) { out_.append(bytes); }
        // Text of any line ends, written in the file's.
        void AppendText(std::string_view text);
        // A record of any table, from its key to its closing "#" (which it
        // gets where its input ended first), on a line of its own.
        void AppendRecord(const TableText& table, std::size_t record);
        // The record in whose place a writer writes, as it stands: through
        // its line end where it has a line of its own, else its own bytes;
        // closed where its input ended first.
        void CopyRecord(std::size_t record);
        const std::string& LineEnd() const { return eol_; }

    private:
        friend class TableEditor;
        Pen(const TableText& table, std::string eol) : table_(table), eol_(std::move(eol)) {}
        // Hands what is written to write_ once there is FlushSize of it, or
        // with `all`, whatever there is.
        void Flush(bool all);
        char Back() const; // the last byte written

        static constexpr std::size_t FlushSize = 64 * 1024;
        const TableText& table_;
        const std::string eol_;
        std::string out_;
        std::function<void(std::string_view)> write_; // none: all is kept in out_
        std::size_t written_ = 0;                     // bytes handed to write_
        char last_ = '\0';                            // the last of them
        std::size_t cursor_ = 0;
        std::size_t counted_ = 0, lines_ = 0; // LFs written, those of out_ up to counted_
    };
    using Writer = std::function<void(Pen&)>;

    // Before any record; after a header comment that a blank line parts
    // from the records.
    static constexpr long AtStart = -1;

    // `lineEnd` is what new lines end with: LineEndOf(table) keeps the
    // file's.
    TableEditor(const TableText& table, std::string lineEnd);

    // At most one of these per record; a record asked none is kept. The
    // texts given (values, keys, comments) must live until Finish.
    void Replace(std::size_t record, std::string_view value);
    void Delete(std::size_t record);
    // `write` stands in the place of the record, at the start of its line
    // where it starts one, and writes what it likes; the pen then goes on
    // after the record's line.
    void ReplaceWith(std::size_t record, Writer write);

    // New records after `record` (AtStart: before the first), in the order
    // asked. `comments` are the comment lines to write above it, without
    // their line ends; where the table already has exactly those lines
    // there, the record goes under them instead.
    void InsertAfter(long record, std::string_view key, std::string_view value,
                     std::vector<std::string_view> comments = {});
    // A record as another table holds it, its bytes as they stand there.
    void InsertAfter(long record, const TableText& from, std::size_t fromRecord,
                     std::vector<std::string_view> comments = {});
    void InsertAfter(long record, Writer write);

    // The bytes of the edited table. Once only.
    std::string Finish();
    // The same, handed to `write` in pieces as they are made: what no edit
    // is about is never copied, and the whole is never held at once.
    void Finish(const std::function<void(std::string_view)>& write);

private:
    enum class Action { Keep, Replace, Delete, Write };
    struct Insert {
        std::string record; // key to closing "#", in any line ends; or empty
        Writer write;       // where `record` is empty
        std::vector<std::string_view> comments;
    };

    void Inserts(const std::vector<Insert>& inserts, std::size_t pos, bool atLineStart);
    void Write();
    void WriteRecord(std::size_t record);

    const TableText& table_;
    Pen pen_;
    std::vector<Action> actions_;
    std::unordered_map<std::size_t, std::string_view> values_;
    std::unordered_map<std::size_t, Writer> writers_;
    std::unordered_map<long, std::vector<Insert>> inserts_;
};

// "\r\n" or "\n": the line end of the first line the table ends, else CR
// LF as a table is saved.
std::string LineEndOf(const TableText& table);

// Comment lines directly above a record (no blank line between), without
// their line ends.
std::vector<std::string_view> CommentsAbove(const TableText& table, std::size_t record);

} // namespace merge3
