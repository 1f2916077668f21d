#include "cli/RecordScanner.h"

#include "table/RecordFormat.h"
#include "table/SystemCalls.h"

#include <cerrno>
#include <unistd.h>

namespace resmerge {

namespace {

constexpr std::size_t BufferSize = 64 * 1024;

using record_format::IsLeadingBlank;
constexpr int CtrlZ = static_cast<unsigned char>(record_format::InputEnd);
constexpr int Cr = static_cast<unsigned char>(record_format::DroppedOnRead);
constexpr int Hash = static_cast<unsigned char>(record_format::FieldEnd);
constexpr int CommentStart = static_cast<unsigned char>(record_format::CommentStart);
constexpr int CommentEnd = static_cast<unsigned char>(record_format::CommentEnd);

} // namespace

RecordScanner::RecordScanner(int fd) : fd_(fd), buffer_(new unsigned char[BufferSize]) {}

// The next byte of the file as it is, or -1 at its end or on an error.
void RecordScanner::ScanUtf8(std::size_t end) {
    if (!utf8Finished_)
        utf8_.Feed({reinterpret_cast<const char*>(buffer_.get()), end});
}

void RecordScanner::FinishUtf8(std::size_t end) {
    if (utf8Finished_)
        return;
    ScanUtf8(end);
    utf8_.Finish();
    utf8Finished_ = true;
}

int RecordScanner::RawByte() {
    if (pos_ == len_) {
        ScanUtf8(len_);
        pos_ = len_ = 0;
        const ssize_t n = ReadSome(fd_, buffer_.get(), BufferSize);
        if (n <= 0) {
            if (n < 0) {
                failed_ = true;
                errorText_ = SystemMessage(errno);
            }
            FinishUtf8(0);
            return -1;
        }
        len_ = static_cast<std::size_t>(n);
    }
    return buffer_[pos_++];
}

// The next byte after the text-mode translation (CR dropped, Ctrl-Z ends the
// input), or -1 when the read finds none.
int RecordScanner::Byte() {
    for (;;) {
        if (inputEnded_)
            return -1;
        const int c = RawByte();
        if (pendingCrLine_ != 0 && c != '\n') {
            if (current_->loneCrLine == 0) {
                current_->loneCrLine = pendingCrLine_;
                current_->loneCrInKey = pendingCrInKey_;
            }
        }
        pendingCrLine_ = 0;
        if (c < 0) {
            inputEnded_ = true;
            return -1;
        }
        if (c == CtrlZ) {
            // The input ends before the Ctrl-Z: what follows is never text.
            FinishUtf8(pos_ - 1);
            ctrlZLine_ = line_;
            bytesAfterCtrlZ_ = RawByte() >= 0;
            inputEnded_ = true;
            return -1;
        }
        if (c == Cr) {
            if (inField_) {
                pendingCrLine_ = line_;
                pendingCrInKey_ = inKey_;
            }
            continue;
        }
        if (c == '\n')
            ++line_;
        return c;
    }
}

template <bool IsValue> void RecordScanner::ReadField(std::string& field, ScannedRecord& record) {
    inKey_ = !IsValue;
    inField_ = false;
    while (!atEnd_) {
        const int c = Byte();
        if (c < 0) {
            atEnd_ = true;
            break;
        }
        if (field.empty() && IsLeadingBlank(static_cast<unsigned char>(c)))
            continue;
        if (!IsValue && field.empty() && c == CommentStart) {
            int d;
            do {
                d = Byte();
            } while (d >= 0 && d != CommentEnd);
            if (d < 0)
                atEnd_ = true;
            continue;
        }
        if (c == Hash)
            break;
        // Never LF: a key does not start with a blank or a line end.
        if (!IsValue && field.empty())
            record.keyLine = line_;
        field.push_back(static_cast<char>(c));
        inField_ = true;
    }
    // A CR right before the "#" (or the end) that ends the field was
    // dropped from it: it is as lost as one in the middle.
    inField_ = false;
}

void RecordScanner::Next(ScannedRecord& record) {
    record.key.clear();
    record.value.clear();
    record.keyLine = 0;
    record.loneCrLine = 0;
    record.loneCrInKey = false;
    current_ = &record;
    ReadField<false>(record.key, record);
    if (record.key.empty())
        record.keyLine = line_;
    ReadField<true>(record.value, record);
    // A CR that ended the input is settled here, while `record` is current.
    if (pendingCrLine_ != 0 && atEnd_) {
        if (record.loneCrLine == 0) {
            record.loneCrLine = pendingCrLine_;
            record.loneCrInKey = pendingCrInKey_;
        }
        pendingCrLine_ = 0;
    }
}

} // namespace resmerge
