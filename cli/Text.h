#pragma once

#include <cstddef>
#include <cstdint>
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

// A JSON string literal, quotes included, of the text Shown() gives: valid
// UTF-8 whatever the bytes were.
std::string JsonString(std::string_view bytes);

// A JSON string literal of text that Shown() made already.
std::string JsonText(std::string_view shown);

// Follows a byte stream and notes where it first stops being valid UTF-8.
class Utf8Validator {
public:
    // Feeds one byte; false the first time the stream turns out invalid.
    bool Feed(unsigned char c);
    // At the end of the stream: false when it ended inside a sequence.
    bool Finish() const { return pending_ == 0; }
    bool Valid() const { return valid_; }

private:
    int pending_ = 0;                           // continuation bytes still expected
    unsigned char lower_ = 0x80, upper_ = 0xBF; // bounds of the next one
    bool valid_ = true;
};

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0.
std::size_t Utf8SequenceLength(std::string_view bytes);

} // namespace resmerge
