#pragma once

#include "table/Utf8Scan.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

class QSaveFile;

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

    // A read error ended the input early; what was read before it stands.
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
    // The input ends at `pos` in the buffer: what lies before it is scanned.
    void EndInput(std::size_t pos);

    int fd_ = -1;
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
// (LF becomes CR LF). The target is replaced atomically on Close(): until
// then, and whenever anything fails, the file that was there stays untouched.
class ResourceWriter {
public:
    ResourceWriter();
    ~ResourceWriter();
    ResourceWriter(const ResourceWriter&) = delete;
    ResourceWriter& operator=(const ResourceWriter&) = delete;

    bool Open(const std::filesystem::path& fileName);
    void WriteRecord(const std::string& key, const std::string& value);
    // Writes out what is buffered and replaces the target. False when any
    // write, the flush or the replacement failed; the old file is then intact.
    bool Close();

    const std::string& ErrorText() const { return errorText_; }

private:
    void Flush();
    void Fail(const std::string& reason);

    std::unique_ptr<QSaveFile> file_;
    std::string buffer_;
    bool failed_ = false;
    std::string errorText_;
};
