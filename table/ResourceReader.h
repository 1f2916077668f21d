#pragma once

#include "text/Utf8.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

struct ResourceRecord {
    std::string Key;
    std::string Value;
    // Where the record stands in the file, for messages that name a line.
    // Lines are counted by LF from 1. KeyLine is the line of the key's first
    // byte; for an empty key, the line where the key ended.
    std::size_t KeyLine = 0;
    // The line of the first CR inside the key or value that ends no line
    // (is not followed by LF): reading drops it, so the record is not what
    // the file shows. 0 for none.
    std::size_t LoneCrLine = 0;
    bool LoneCrInKey = false;
    // Where the record's bytes stand in the file, CRs counted, so that a
    // tool can keep or replace them exactly: the key's first byte (for an
    // empty key, where it ended), the value's first byte (for an empty value,
    // its closing "#"), and the byte after the closing "#", or where the
    // input ended when none closes it (Closed false).
    std::size_t KeyOffset = 0;
    std::size_t ValueOffset = 0;
    std::size_t EndOffset = 0;
    bool Closed = false;
    // With KeepComments: the comment lines read since the record before,
    // each without its "/" and line end (CRs dropped), one a line.
    std::string Comment;
};

// Reads records of "KEY#value#" with "/" comment lines. The file is opened in
// binary mode and the text-mode translation is done here on every platform:
// every CR is dropped and the first Ctrl-Z ends the input.
class ResourceReader {
public:
    // Not copyable: it owns an open file and its buffer.
    ResourceReader();
    ~ResourceReader();

    // Fails for an empty name, a missing file, and anything that is not a
    // regular file (a folder, a pipe, a device): those could block or never end.
    bool Open(const std::filesystem::path& fileName);
    // Reads a descriptor already open, of any kind: standard input when the
    // user names it, so a pipe of any length is read as it comes instead of
    // being kept whole first. The descriptor stays open after Close; a
    // stream has no size to compare at its end, so no change is detected.
    bool OpenStream(int fd);
    // True once a read has found no byte: the end of the file, a Ctrl-Z, or a
    // read error (then Failed() is true as well).
    bool AtEnd() const { return atEnd_; }
    ResourceRecord ReadRecord();
    void Close();

    // A read error ended the input early, or the file changed while it was
    // read (its size or times at the end differ from those at Open); what
    // was read before stands.
    bool Failed() const { return failed_; }
    // Why Open failed or why reading failed, in the system's words.
    const std::string& ErrorText() const { return errorText_; }
    // Once AtEnd: whether the text read (up to a Ctrl-Z, CRs included) is
    // UTF-8, and the line of its first byte that is not.
    const text::Utf8Scan& Utf8() const { return utf8_; }
    // Once AtEnd: the line of the Ctrl-Z that ended the input (0 for none),
    // and whether any byte of the file followed it, unread.
    std::size_t CtrlZLine() const { return ctrlZLine_; }
    // The file's size when it was opened; 0 for a stream.
    std::size_t SizeAtOpen() const { return static_cast<std::size_t>(atOpen_.st_size); }
    bool BytesAfterCtrlZ() const { return bytesAfterCtrlZ_; }
    // Shown every block of the file's bytes as it is read, before the
    // records in it are returned: for what the records do not keep (comment
    // lines, git's conflict markers). Bytes after a Ctrl-Z may be shown too.
    void SetRawBlocks(std::function<void(std::string_view)> observer) {
        rawBlocks_ = std::move(observer);
    }
    // Keeps the comment lines above each record in its Comment.
    void KeepComments() { keepComments_ = true; }

private:
    // The offset in the file of the byte at pos_.
    std::size_t Offset() const { return bytesRead_ - len_ + pos_; }
    int NextByte();
    int NextByteSlow();
    bool Refill();
    template <bool IsValue> void ReadField(ResourceRecord& record);
    void SkipComment();
    std::string ChangedSinceOpen() const;
    // The input ends at `pos` in the buffer: what lies before it is scanned.
    void EndInput(std::size_t pos);
    void EndInputAtCtrlZ(std::size_t pos);
    // A CR at `pos` inside a field of `record`: lone unless LF follows.
    void NoteCr(std::size_t pos, ResourceRecord& record, bool inKey);
    void SettleCr(bool lfFollows);

    void Reset();

    int fd_ = -1;
    bool stream_ = false; // fd_ is not ours: OpenStream
    struct stat atOpen_ {};
    std::size_t bytesRead_ = 0;
    std::size_t endOffset_ = 0; // where the input ended, once it has
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool atEnd_ = false;
    bool inputEnded_ = false; // end of file or Ctrl-Z met; every later read finds nothing
    bool failed_ = false;
    std::string errorText_;
    text::Utf8Scan utf8_;
    std::function<void(std::string_view)> rawBlocks_;
    bool keepComments_ = false;
    std::string comment_;                     // read since the last key, with KeepComments
    std::size_t line_ = 1;                    // of the next byte, LFs counted as they are taken
    ResourceRecord* crAtBufferEnd_ = nullptr; // its CR ended the last buffer
    bool crInKey_ = false;
    std::size_t crLine_ = 0;
    std::size_t ctrlZLine_ = 0;
    bool bytesAfterCtrlZ_ = false;
};
