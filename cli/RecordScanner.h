#pragma once

#include "cli/Text.h"
#include "table/Utf8Scan.h"

#include <cstddef>
#include <memory>
#include <string>

namespace resmerge {

struct ScannedRecord {
    std::string key;
    std::string value;
    // The line (counted by LF from 1) of the key's first byte; for an empty
    // key, the line where the key ended.
    long keyLine = 0;
    // The first CR inside the key or value that is not the CR of a CR LF
    // pair: reading drops it, so the record is not what the file shows.
    // 0 for none.
    long loneCrLine = 0;
    bool loneCrInKey = false;
};

// Reads the records of an open file exactly as the record reader does (same
// records, same order, the empty record after the last "#" included) and
// says where each one stands. The reader keeps no positions; check, diff and
// the conflict lines of a merge need them, and a second reader beside it is
// proved equal to it by a test on random bytes.
class RecordScanner {
public:
    // Reads `fd` from where it stands; does not close it.
    explicit RecordScanner(int fd);

    bool AtEnd() const { return atEnd_; }
    // Called only while AtEnd() is false; the record's strings are reused.
    void Next(ScannedRecord& record);

    bool Failed() const { return failed_; }
    const std::string& ErrorText() const { return errorText_; }
    // Where a Ctrl-Z ended the input (0 for none) and whether any byte of the
    // file followed it, unread.
    long CtrlZLine() const { return ctrlZLine_; }
    bool BytesAfterCtrlZ() const { return bytesAfterCtrlZ_; }
    // The line of the first byte that is not valid UTF-8, or 0. Known once
    // AtEnd(): the check runs a buffer at a time.
    long BadUtf8Line() const { return static_cast<long>(utf8_.FaultLine()); }

private:
    int RawByte();
    int Byte();
    template <bool IsValue> void ReadField(std::string& field, ScannedRecord& record);

    int fd_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    long line_ = 1;
    bool atEnd_ = false;
    bool inputEnded_ = false;
    bool failed_ = false;
    std::string errorText_;
    long ctrlZLine_ = 0;
    bool bytesAfterCtrlZ_ = false;
    // Checks each buffer once it is taken, and the last up to the end of input.
    void ScanUtf8(std::size_t end);
    void FinishUtf8(std::size_t end);
    Utf8Scan utf8_;
    bool utf8Finished_ = false;
    // A CR met inside a non-empty field, waiting to see whether LF follows.
    long pendingCrLine_ = 0;
    bool pendingCrInKey_ = false;
    bool inField_ = false;
    bool inKey_ = false;
    ScannedRecord* current_ = nullptr;
};

} // namespace resmerge
