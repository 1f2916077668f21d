#include "table/ResourceReader.h"

#include "save/SystemCalls.h"
#include "table/RecordFormat.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t BufferSize = 64 * 1024;
constexpr unsigned char CtrlZ = record_format::InputEnd;
constexpr unsigned char Cr = record_format::DroppedOnRead;
constexpr unsigned char Hash = record_format::FieldEnd;
using record_format::FindStop;
using record_format::IsLeadingBlank;

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

ResourceReader::ResourceReader() = default;

ResourceReader::~ResourceReader() {
    Close();
}

void ResourceReader::Reset() {
    Close();
    pos_ = len_ = 0;
    atEnd_ = inputEnded_ = failed_ = false;
    errorText_.clear();
    utf8_ = text::Utf8Scan();
    line_ = 1;
    crAtBufferEnd_ = nullptr;
    ctrlZLine_ = 0;
    bytesAfterCtrlZ_ = false;
    bytesRead_ = 0;
    endOffset_ = 0;
    comment_.clear();
    if (!buffer_)
        buffer_ = std::make_unique<unsigned char[]>(BufferSize);
}

bool ResourceReader::OpenStream(int fd) {
    Reset();
    if (fd < 0) {
        errorText_ = SystemMessage(EBADF);
        return false;
    }
    fd_ = fd;
    stream_ = true;
    return true;
}

bool ResourceReader::Open(const std::filesystem::path& fileName) {
    Reset();
    if (fileName.empty()) {
        errorText_ = "no file name given";
        return false;
    }
    struct stat info {};
    const int fd = OpenRegularFile(fileName.c_str(), info, errorText_);
    if (fd < 0)
        return false;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    atOpen_ = info;
    fd_ = fd;
    return true;
}

void ResourceReader::Close() {
    if (fd_ >= 0 && !stream_)
        ::close(fd_);
    fd_ = -1;
    stream_ = false;
}

void ResourceReader::EndInput(std::size_t pos) {
    endOffset_ = bytesRead_ - len_ + pos;
    utf8_.Feed({reinterpret_cast<const char*>(buffer_.get()), pos});
    utf8_.Finish();
    inputEnded_ = true;
}

void ResourceReader::EndInputAtCtrlZ(std::size_t pos) {
    EndInput(pos);
    ctrlZLine_ = line_;
    bytesAfterCtrlZ_ = pos + 1 < len_;
    if (!bytesAfterCtrlZ_) {
        unsigned char next;
        bytesAfterCtrlZ_ = ReadSome(fd_, &next, 1) > 0;
    }
}

void ResourceReader::NoteCr(std::size_t pos, ResourceRecord& record, bool inKey) {
    if (record.LoneCrLine != 0)
        return;
    if (pos + 1 == len_) {
        // Whether LF follows is known only once the next buffer is read.
        crAtBufferEnd_ = &record;
        crInKey_ = inKey;
        crLine_ = line_;
    } else if (buffer_[pos + 1] != '\n') {
        record.LoneCrLine = line_;
        record.LoneCrInKey = inKey;
    }
}

void ResourceReader::SettleCr(bool lfFollows) {
    if (crAtBufferEnd_ != nullptr && !lfFollows) {
        crAtBufferEnd_->LoneCrLine = crLine_;
        crAtBufferEnd_->LoneCrInKey = crInKey_;
    }
    crAtBufferEnd_ = nullptr;
}

bool ResourceReader::Refill() {
    if (inputEnded_ || fd_ < 0) {
        SettleCr(false);
        return false;
    }
    // The whole buffer was taken: scan it before it is overwritten. Scanning
    // a buffer at a time keeps the byte loops of the fields as they are.
    utf8_.Feed({reinterpret_cast<const char*>(buffer_.get()), len_});
    pos_ = len_ = 0;
    const ssize_t n = ReadSome(fd_, buffer_.get(), BufferSize);
    if (n > 0) {
        len_ = static_cast<std::size_t>(n);
        bytesRead_ += len_;
        if (rawBlocks_)
            rawBlocks_({reinterpret_cast<const char*>(buffer_.get()), len_});
        SettleCr(buffer_[0] == '\n');
        return true;
    }
    SettleCr(false);
    if (n < 0) {
        failed_ = true;
        errorText_ = SystemMessage(errno);
    } else if (const std::string changed = stream_ ? std::string() : ChangedSinceOpen();
               !changed.empty()) {
        failed_ = true;
        errorText_ = changed;
    }
    EndInput(0);
    return false;
}

// At the real end of the file: another program truncated, extended or
// rewrote it while we read, so what we have is not the table of any one
// moment. A Ctrl-Z ends the input before this point and is never checked,
// since the bytes after it are not read. Only what a change of the bytes
// moves is compared, the size and the modification time: the change time
// moves as well on a chmod, a chown, a new link or an extended attribute,
// which leave the bytes as they were. Empty when the file is as it was at
// Open; otherwise why not, or why that cannot be known.
std::string ResourceReader::ChangedSinceOpen() const {
    struct stat now {};
    if (::fstat(fd_, &now) != 0)
        return SystemMessage(errno);
    const bool same = bytesRead_ == static_cast<std::size_t>(atOpen_.st_size) &&
                      SameTime(now.st_mtim, atOpen_.st_mtim);
    return same ? std::string() : "the file changed while it was being read";
}

// One byte after the text-mode translation, or -1 (and AtEnd) when the read
// finds none.
inline int ResourceReader::NextByte() {
    if (pos_ < len_) {
        const unsigned char c = buffer_[pos_];
        if (c != Cr && c != CtrlZ) {
            ++pos_;
            line_ += c == '\n';
            return c;
        }
    }
    return NextByteSlow();
}

int ResourceReader::NextByteSlow() {
    for (;;) {
        if (pos_ == len_ && !Refill()) {
            atEnd_ = true;
            return -1;
        }
        const unsigned char c = buffer_[pos_++];
        if (c == Cr)
            continue;
        if (c == CtrlZ) {
            EndInputAtCtrlZ(pos_ - 1);
            atEnd_ = true;
            return -1;
        }
        line_ += c == '\n';
        return c;
    }
}

void ResourceReader::SkipComment() {
    if (keepComments_ && !comment_.empty())
        comment_ += '\n';
    for (;;) {
        const int c = NextByte();
        if (c < 0 || c == record_format::CommentEnd)
            return;
        if (keepComments_)
            comment_ += static_cast<char>(c);
    }
}

template <bool IsValue> void ResourceReader::ReadField(ResourceRecord& record) {
    std::string& field = IsValue ? record.Value : record.Key;
    std::size_t& start = IsValue ? record.ValueOffset : record.KeyOffset;
    // Until the field holds a byte, blanks and line ends are skipped and, where
    // a key would start, "/" opens a comment.
    for (;;) {
        const int c = atEnd_ ? -1 : NextByte();
        if (c < 0) {
            start = record.EndOffset = endOffset_;
            return;
        }
        if (c == Hash) {
            start = Offset() - 1;
            record.EndOffset = Offset();
            record.Closed = IsValue;
            return;
        }
        if (IsLeadingBlank(c))
            continue;
        if (!IsValue && c == record_format::CommentStart) {
            SkipComment();
            continue;
        }
        // The byte just read is still in the buffer and is no stop byte:
        // step back so the run below takes it with the bytes after it.
        --pos_;
        start = Offset();
        if (!IsValue) {
            record.KeyLine = line_;
            if (keepComments_)
                record.Comment = std::exchange(comment_, std::string());
        }
        break;
    }
    // From here every byte but the stops is ordinary: take whole runs at once.
    for (;;) {
        const unsigned char* const begin = buffer_.get();
        const unsigned char* run = begin + pos_;
        const unsigned char* const end = begin + len_;
        const unsigned char* const stop = FindStop(run, end, &line_);
        field.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(stop - run));
        pos_ = static_cast<std::size_t>(stop - begin);
        if (stop == end) {
            if (!Refill()) {
                record.EndOffset = endOffset_;
                atEnd_ = true;
                return;
            }
            continue;
        }
        ++pos_;
        if (*stop == Cr) {
            NoteCr(pos_ - 1, record, !IsValue);
            continue;
        }
        if (*stop == CtrlZ) {
            EndInputAtCtrlZ(pos_ - 1);
            record.EndOffset = endOffset_;
            atEnd_ = true;
            return;
        }
        record.EndOffset = Offset();
        record.Closed = IsValue;
        return; // "#"
    }
}

ResourceRecord ResourceReader::ReadRecord() {
    ResourceRecord record;
    ReadField<false>(record);
    if (record.Key.empty())
        record.KeyLine = line_;
    ReadField<true>(record);
    return record;
}
