/*
 * Applies edits to a parsed table and compares the bytes that come out. An editor is made from a
 * table and a line end, is asked for replacements, deletions and insertions by record index, and
 * gives the result when finished, either as one string or piece by piece through a callback.
 * Indices refer to the table as it was parsed, starting at 0, so an earlier edit does not shift
 * the records that later ones name.
 */
#include "merge3/TableEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using merge3::TableEditor;

// Parse errors are reported without stopping the test, and the table is returned as it stands.
merge3::TableText Table(const std::string& bytes) {
    merge3::TableText table;
    std::string error;
    EXPECT_TRUE(merge3::TableFromBytes(bytes, table, error)) << error;
    return table;
}

// Each edit on the bytes it is about, every other byte kept: comments,
// blank lines, each record's own line end, a record sharing its line.
TEST(TableEditor, EditsTakeOnlyTheirOwnBytes) {
    const struct {
        const char* name;
        std::string before;
        // Each case brings its own calls on the editor, so one case can ask for several edits.
        std::function<void(TableEditor&)> edit;
        std::string after;
    } cases[] = {
        {"a value replaced", "/ menu\n\nA#1#\r\nB#2#\n",
         [](TableEditor& e) { e.Replace(1, "two"); }, "/ menu\n\nA#1#\r\nB#two#\n"},
        {"a value of two lines, in the file's line ends", "A#1#\r\nB#2#\r\n",
         [](TableEditor& e) { e.Replace(0, "x\ny"); }, "A#x\r\ny#\r\nB#2#\r\n"},
        {"a record deleted with its line", "A#1#\n/ about B\nB#2#\nC#3#\n",
         [](TableEditor& e) { e.Delete(1); }, "A#1#\n/ about B\nC#3#\n"},
        {"a record sharing its line deleted alone", "A#1# B#2#\nC#3#\n",
         [](TableEditor& e) { e.Delete(1); }, "A#1#\nC#3#\n"},
        {"a record inserted after another, in LF", "/ head\n\nA#1#\nB#2#\n",
         [](TableEditor& e) { e.InsertAfter(0, "N", "new"); }, "/ head\n\nA#1#\nN#new#\nB#2#\n"},
        {"inserted after the last record, before a Ctrl-Z", "A#1#\r\n\x1A tail",
         [](TableEditor& e) { e.InsertAfter(0, "N", "new"); }, "A#1#\r\nN#new#\r\n\x1A tail"},
        {"inserted at the start, under a header a blank line parts", "/ header\n\n/ a\nA#1#\n",
         [](TableEditor& e) { e.InsertAfter(TableEditor::AtStart, "N", "n"); },
         "/ header\n\nN#n#\n/ a\nA#1#\n"},
        {"after a last record the file left open", "A#1#\nB#two",
         [](TableEditor& e) { e.InsertAfter(1, "N", "n"); }, "A#1#\nB#two#\nN#n#\n"},
        {"after a bare last key", "A#1#\nB", [](TableEditor& e) { e.InsertAfter(1, "N", "n"); },
         "A#1#\nB##\nN#n#\n"},
        {"a bare last key given a value", "A#1#\nB", [](TableEditor& e) { e.Replace(1, "v"); },
         "A#1#\nB#v#"},
        {"into an empty file", "",
         [](TableEditor& e) { e.InsertAfter(TableEditor::AtStart, "N", "n"); }, "N#n#\r\n"},
        {"after a byte-order mark",
         "\xEF\xBB\xBF"
         "A#1#\n",
         [](TableEditor& e) { e.InsertAfter(TableEditor::AtStart, "N", "n"); },
         "\xEF\xBB\xBF"
         "N#n#\nA#1#\n"},
        {"a comment on the record's line stays with it", "A#1# / first\nB#2#\n",
         [](TableEditor& e) { e.InsertAfter(0, "N", "n"); }, "A#1# / first\nN#n#\nB#2#\n"},
        {"records in the order asked", "A#1#\n",
         [](TableEditor& e) {
             // Both insertions name record 0, and the second one goes behind the first, not
             // directly behind A: calls on the same anchor come out in call order.
             e.InsertAfter(0, "N", "n");
             e.InsertAfter(0, "M", "m");
         },
         "A#1#\nN#n#\nM#m#\n"},
    };
    for (const auto& c : cases) {
        const merge3::TableText table = Table(c.before);
        // The table's own line end is used for what the editor writes: "x\ny" becomes two lines
        // parted by CR LF in a CR LF table. For the empty file, which has no line end to go by,
        // the new record is expected with CR LF.
        TableEditor editor(table, merge3::LineEndOf(table));
        c.edit(editor);
        // Finish comes after all edits have been asked for, and the result is read only from it.
        EXPECT_EQ(editor.Finish(), c.after) << c.name;
    }
}

// Written in pieces, a large table comes out as the same bytes as whole:
// the runs no edit is about go out uncopied, the edits between them.
TEST(TableEditor, InPiecesTheSameBytesAsWhole) {
    std::string bytes = "/ head\r\n\r\n";
    // The number in the key is also the record's index, so KEY997 is record 997.
    for (int i = 0; i < 20000; ++i)
        bytes += "KEY" + std::to_string(i) + "#value " + std::to_string(i) + "#\r\n";
    const merge3::TableText table = Table(bytes);
    // One function makes the edits on both editors, so the two results can differ only through the
    // way they are written out.
    const auto edit = [&](TableEditor& e) {
        e.InsertAfter(TableEditor::AtStart, "FIRST", "one");
        // Touches records 0, 997 and so on up to 19940. None of them is also deleted below, so the
        // test does not depend on what two edits of one record would do.
        for (std::size_t i = 0; i < table.records.size(); i += 997)
            e.Replace(i, "changed\nover two lines");
        // Deletes records 500, 2011 and so on up to 18632.
        for (std::size_t i = 500; i < table.records.size(); i += 1511)
            e.Delete(i);
        // The anchor is record 19999, which neither loop touches, so LAST is appended behind a
        // record that is still there.
        e.InsertAfter(static_cast<long>(table.records.size() - 1), "LAST", "end");
    };
    TableEditor whole(table, merge3::LineEndOf(table));
    edit(whole);
    const std::string expected = whole.Finish();
    TableEditor pieces(table, merge3::LineEndOf(table));
    edit(pieces);
    std::string streamed;
    int calls = 0;
    // Each piece is appended during the call, so nothing here relies on the view staying valid
    // afterwards.
    pieces.Finish([&](std::string_view piece) {
        streamed += piece;
        ++calls;
    });
    EXPECT_EQ(streamed, expected);
    // One or two calls would mean that the table was not really written in pieces, and comparing
    // the bytes alone would not show it.
    EXPECT_GT(calls, 2);
    // Equal outputs could still be wrong in the same way, so one edit is looked up in the text,
    // with its LF turned into the table's CR LF.
    EXPECT_NE(expected.find("KEY0#changed\r\nover two lines#\r\n"), std::string::npos);
}

} // namespace
