#pragma once

#include <string>
#include <string_view>

// Keys, values and file names are bytes. These turn them into text that a
// terminal, an editor's error list or a JSON parser takes without surprise.
namespace resmerge {

// Printable UTF-8 as it is; a backslash as "\\"; every byte of anything
// else (control characters, bytes that are not valid UTF-8, characters that
// reorder or break a line) as "\xHH". With `quoted`, '"' becomes '\"' too,
// for text shown between quotes.
std::string Shown(std::string_view bytes, bool quoted = false);

// A file name as Shown() gives it, with ':' as "\x3A" besides: a name then
// cannot end early and pose as the FILE:LINE: of a finding.
std::string ShownName(std::string_view name);

// A line of the window's log as `merge --log` prints it: its words as the
// window has them, escaped as Shown() does; and where the line begins as a
// finding does ("NAME:LINE:"), that first ':' as "\x3A", so that a value
// cannot pose as a finding.
std::string ShownLogLine(std::string_view line);

// A finished line as it may reach a terminal or a CI log: what Shown()
// escapes that is still raw (a control character other than a tab, a byte
// that is not UTF-8, an invisible character) as "\xHH", and nothing else (a
// backslash stays as it is). Unless `command`, a line that would begin as a
// CI runner's workflow command ("::" or "##[") has its first character as
// "\x3A" or "\x23": only the commands resmerge writes on purpose begin so.
// A command's own text names files by their real bytes, so in it only
// controls are escaped, not format characters such as U+200B.
std::string SafeLine(std::string_view line, bool command = false);

// A JSON string literal, quotes included, of the text Shown() gives: valid
// UTF-8 whatever the bytes were.
std::string JsonString(std::string_view bytes);

// A JSON string literal of text that Shown() made already.
std::string JsonText(std::string_view shown);

} // namespace resmerge
