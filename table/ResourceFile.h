#pragma once

#include "table/Utf8Scan.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

struct ResourceRecord {
    std::string Key;
    std::string Value;
};

// Reads records of "KEY#value#" with "/" comment lines. The file is opened in
// binary mode and the text-mode translation is done here on every platform:
// every CR is dropped and the first Ctrl-Z ends the input.
class ResourceReader {
public:
    ResourceReader();
    ~ResourceReader();
    ResourceReader(const ResourceReader&) = delete;
    ResourceReader& operator=(const ResourceReader&) = delete;

    // Fails for an empty name, a missing file, and anything that is not a
    // regular file (a folder, a pipe, a device): those could block or never end.
    bool Open(const std::filesystem::path& fileName);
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
    const Utf8Scan& Utf8() const { return utf8_; }

private:
    int NextByte();
    int NextByteSlow();
    bool Refill();
    template <bool IsValue> void ReadField(std::string& field);
    void SkipComment();
    bool ChangedSinceOpen() const;
    // The input ends at `pos` in the buffer: what lies before it is scanned.
    void EndInput(std::size_t pos);

    int fd_ = -1;
    struct stat atOpen_ {};
    std::size_t bytesRead_ = 0;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool atEnd_ = false;
    bool inputEnded_ = false; // end of file or Ctrl-Z met; every later read finds nothing
    bool failed_ = false;
    std::string errorText_;
    Utf8Scan utf8_;
};

// Writes records as "KEY#value#" CR LF, every byte of key and value as it is
// (LF becomes CR LF), into the file the name gives after following symbolic
// links, leaving that file what it was: its type, mode, owner, group, links
// and extended attributes. Normally a temporary file beside it is written
// and renamed over it on Close(), so the old file stays whole until then and
// whenever anything fails. Where a new file cannot keep what the old one was
// (more than one hard link, a folder that takes no new file, an owner that
// cannot be given), the file is written in place on Close(), after its new
// size is reserved, so a full disk still fails before the old bytes change.
class ResourceWriter {
public:
    ResourceWriter();
    ~ResourceWriter();
    ResourceWriter(const ResourceWriter&) = delete;
    ResourceWriter& operator=(const ResourceWriter&) = delete;

    // Refuses (false, nothing on disk changed) a folder, a named pipe, a
    // device, a socket, a link loop, and a file the user may not write.
    bool Open(const std::filesystem::path& fileName);
    void WriteRecord(const std::string& key, const std::string& value);
    // Writes out what is buffered and puts it in place. False when anything
    // failed; ErrorText() then says why, and ends in "the file may be damaged"
    // in the one case where the old bytes were already being overwritten.
    // Otherwise the old file is as it was and no temporary file is left.
    bool Close();

    const std::string& ErrorText() const { return errorText_; }
    // Close failed after the old bytes had started to be overwritten.
    bool Damaged() const { return damaged_; }

private:
    enum class Mode { Closed, Replace, InPlace };

    bool UseTemporary(int targetFd, const struct stat& target, bool exists);
    void Flush();
    bool CloseReplacing();
    bool CloseInPlace();
    void Fail(const std::string& reason);
    void Discard();

    Mode mode_ = Mode::Closed;
    int fd_ = -1;               // what is written: the temporary file, or the target in place
    int dirFd_ = -1;            // the folder of the target
    std::string targetName_;    // in that folder, after following links
    std::string temporaryName_; // in that folder, while it exists
    std::string buffer_;
    bool failed_ = false;
    bool damaged_ = false;
    std::string errorText_;
};
