/*
 * Works out the line ends, byte-order mark and letter encoding of three tables, settles each
 * property by a three-way choice, and rewrites the sides that differ from what was chosen. FormOf
 * reads the properties, Choose decides, LettersIn and LineEndsIn convert, and TableFromBytes
 * parses the new bytes. Conflicts between the choices are reported before anything is converted.
 * Each failure fills agreed.conflict and returns, perhaps with some sides already converted, so a
 * caller must test it before using the three tables.
 */
#include "merge3/FileForm.h"

#include "text/TableCodec.h"

#include <cstdio>
#include <string_view>

namespace merge3 {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

// Called only on a line-end conflict, where both values are known: Unknown would come out as "CR
// LF".
const char* NameOf(FileForm::LineEnds e) {
    return e == FileForm::LineEnds::Lf ? "LF" : "CR LF";
}

// The form a property takes in the result, or nullopt where no side needs
// converting. `fits` is the value every other fits (nothing to tell).
template <class T> struct Choice {
    // Empty on a conflict, and when neither OURS nor THEIRS has a value of its own.
    std::optional<T> target;
    bool conflict = false;
};

// With BASE CR LF, OURS LF and THEIRS CR LF, t == b, so OURS's LF is the target. With BASE Ascii,
// OURS Utf8 and THEIRS CodePage, no side matches a known base: a conflict, unless
// keepOursWithoutBase lets OURS win.
template <class T>
Choice<T> Choose(T b, T o, T t, std::optional<T> fits, bool keepOursWithoutBase) {
    const auto known = [&](T x) { return !fits || x != *fits; };
    Choice<T> c;
    if (known(o) && known(t) && o != t) {
        if (known(b) && o == b)
            c.target = t;
        else if (known(b) && t == b)
            c.target = o;
        else if (!known(b) && keepOursWithoutBase)
            c.target = o;
        else
            c.conflict = true;
    } else if (known(o)) {
        c.target = o;
    } else if (known(t)) {
        c.target = t;
    }
    return c;
}

// Only a CR LF pair or an LF without its CR is touched; a CR elsewhere stays. "a\nb\r\n" to CrLf
// gives "a\r\nb\r\n", the second line not gaining another CR.
std::string LineEndsIn(std::string_view text, FileForm::LineEnds to) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (to == FileForm::LineEnds::Lf && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (to == FileForm::LineEnds::CrLf && c == '\n' && (i == 0 || text[i - 1] != '\r'))
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

std::string CodePoint(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// The letters of `text` moved between UTF-8 and the code page, line by
// line so that a failure can say where.
bool LettersIn(std::string_view text, bool toUtf8, std::string& out, std::string& why) {
    const text::TableCodec codePage(text::TableEncoding::OfUserLocale());
    std::size_t line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        const std::size_t lf = text.find('\n', start);
        // The LF belongs to the piece, so line ends pass through with the letters; a last line
        // without one runs to the end of the text.
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        const std::string_view piece = text.substr(start, end - start);
        start = end;
        if (toUtf8) {
            std::size_t bad = 0;
            if (!codePage.ToUtf8(piece, out, bad)) {
                why = "line " + std::to_string(line) + " holds bytes that are no letter of " +
                      codePage.Name();
                return false;
            }
        } else {
            char32_t lacking = 0;
            if (!codePage.FromUtf8(piece, out, lacking)) {
                why = "line " + std::to_string(line) + " holds a letter " + codePage.Name() +
                      " lacks (" + CodePoint(lacking) + ")";
                return false;
            }
        }
    }
    return true;
}

} // namespace

FileForm FormOf(const TableText& table) {
    FileForm form;
    const std::string_view b(table.bytes.data(), table.inputEnd);
    std::size_t crlf = 0, lf = 0;
    for (std::size_t at = b.find('\n'); at != std::string_view::npos; at = b.find('\n', at + 1))
        ++(at > 0 && b[at - 1] == '\r' ? crlf : lf);
    // Both kinds together, as in "a\r\nb\n" with one of each, leave Unknown just as no line end
    // does.
    if (crlf > 0 && lf == 0)
        form.lineEnds = FileForm::LineEnds::CrLf;
    else if (lf > 0 && crlf == 0)
        form.lineEnds = FileForm::LineEnds::Lf;
    form.bom = table.bodyStart == Bom.size();
    // The mark is itself one UTF-8 sequence: without taking it off, a plain ASCII table with a
    // mark would count as holding letters.
    const std::size_t letters = table.utf8.Sequences() - (form.bom ? 1 : 0);
    if (!table.utf8.Valid() || letters > 0)
        form.letters = text::TableEncoding::Of(table.utf8).IsUtf8() ? FileForm::Letters::Utf8
                                                                    : FileForm::Letters::CodePage;
    return form;
}

// Sides that need no change keep pointing at the caller's tables, the others at agreed.converted.
// So the inputs must outlive `agreed`, and copying or moving `agreed` afterwards would leave its
// pointers on the old object.
void AgreeOnForm(const TableText& base, const TableText& ours, const TableText& theirs,
                 const std::string (&labels)[3], AgreedForm& agreed) {
    const TableText* sides[3] = {&base, &ours, &theirs};
    agreed.base = &base;
    agreed.ours = &ours;
    agreed.theirs = &theirs;
    FileForm forms[3];
    for (int i = 0; i < 3; ++i)
        forms[i] = FormOf(*sides[i]);
    const FileForm &b = forms[0], &o = forms[1], &t = forms[2];

    using LineEnds = FileForm::LineEnds;
    using Letters = FileForm::Letters;
    // A table both sides added, or one without a line end, has no line ends
    // to keep: OURS's stand, as git's checkout would have left them.
    const Choice<LineEnds> lineEnds =
        Choose(b.lineEnds, o.lineEnds, t.lineEnds, std::optional(LineEnds::Unknown), true);
    // Nothing fits every value here, and there are only two: when OURS and THEIRS differ, one of
    // them equals BASE, so the side that changed the mark wins.
    const Choice<bool> bom = Choose(b.bom, o.bom, t.bom, std::optional<bool>(), false);
    // Letters in two encodings are never kept side by side in one file.
    const Choice<Letters> letters =
        Choose(b.letters, o.letters, t.letters, std::optional(Letters::Ascii), false);
    if (lineEnds.conflict) {
        agreed.conflict = labels[1] + " changed the line ends to " + NameOf(o.lineEnds) + " and " +
                          labels[2] + " to " + NameOf(t.lineEnds);
        return;
    }
    if (bom.conflict || letters.conflict) {
        agreed.conflict = labels[1] + " and " + labels[2] + " changed the encoding differently";
        return;
    }
    // BASE is converted as well, because the merge compares values byte for byte: left in the old
    // encoding, its letters would make unchanged values look changed.
    for (int i = 0; i < 3; ++i) {
        const FileForm& f = forms[i];
        const bool moveLetters =
            letters.target && f.letters != Letters::Ascii && f.letters != *letters.target;
        const bool moveLineEnds =
            lineEnds.target && f.lineEnds != LineEnds::Unknown && f.lineEnds != *lineEnds.target;
        // The mark matters only where the result's bytes come from: the
        // other sides' first keys are read without it.
        const bool moveBom = i == 1 && bom.target && f.bom != *bom.target;
        if (!moveLetters && !moveLineEnds && !moveBom)
            continue;
        const TableText& table = *sides[i];
        std::string_view body(table.bytes.data() + table.bodyStart,
                              table.inputEnd - table.bodyStart);
        // Declared outside the block because `body` views it once the letters are converted.
        std::string text;
        if (moveLetters) {
            std::string why;
            if (!LettersIn(body, *letters.target == Letters::Utf8, text, why)) {
                agreed.conflict = labels[i] + " " + why;
                return;
            }
            body = text;
        }
        std::string bytes = (moveBom ? *bom.target : f.bom) ? std::string(Bom) : std::string();
        bytes += moveLineEnds ? LineEndsIn(body, *lineEnds.target) : std::string(body);
        // What lies past inputEnd is carried over unconverted.
        bytes.append(table.bytes, table.inputEnd);
        std::string error;
        TableText& converted = agreed.converted[i].emplace();
        if (!TableFromBytes(std::move(bytes), converted, error)) {
            agreed.conflict = labels[i] + " could not be converted: " + error;
            return;
        }
        // A mark before a blank line or a comment joins them to the first
        // key: the reader skips neither after it.
        if (converted.notTableLine != 0 && table.notTableLine == 0) {
            agreed.conflict = labels[2] + " added a byte-order mark, which cannot stand before " +
                              labels[1] + "'s first line";
            return;
        }
        (i == 0 ? agreed.base : i == 1 ? agreed.ours : agreed.theirs) = &converted;
    }
}

} // namespace merge3
