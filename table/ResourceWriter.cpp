#include "table/ResourceFile.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace {

constexpr std::size_t FlushThreshold = 64 * 1024;

// Text mode on output: every LF becomes CR LF, every other byte (NUL
// included) goes out as it is.
void AppendTranslated(std::string& out, const std::string& text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const auto* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (lf == nullptr) {
            out.append(p, end);
            return;
        }
        out.append(p, lf);
        out.append("\r\n", 2);
        p = lf + 1;
    }
}

} // namespace

ResourceWriter::ResourceWriter() = default;

// An unclosed writer discards its temporary file: the target is never touched.
ResourceWriter::~ResourceWriter() = default;

bool ResourceWriter::Open(const std::filesystem::path& fileName) {
    file_.reset();
    buffer_.clear();
    failed_ = false;
    errorText_.clear();
    if (fileName.empty()) {
        errorText_ = "no file name given";
        return false;
    }
    // QSaveFile writes a temporary file beside the target and renames it over
    // the target on commit; it keeps the target's permissions and, for a
    // symbolic link, replaces the file the link points to.
    auto file = std::make_unique<QSaveFile>(
        QFile::decodeName(QByteArray::fromStdString(fileName.native())));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        errorText_ = file->errorString().toStdString();
        return false;
    }
    file_ = std::move(file);
    buffer_.reserve(FlushThreshold + 1024);
    return true;
}

void ResourceWriter::WriteRecord(const std::string& key, const std::string& value) {
    if (!file_ || failed_)
        return;
    AppendTranslated(buffer_, key);
    buffer_.push_back('#');
    AppendTranslated(buffer_, value);
    buffer_.append("#\r\n", 3);
    if (buffer_.size() >= FlushThreshold)
        Flush();
}

void ResourceWriter::Flush() {
    const char* p = buffer_.data();
    qint64 left = static_cast<qint64>(buffer_.size());
    while (left > 0 && !failed_) {
        const qint64 written = file_->write(p, left);
        if (written <= 0) {
            Fail(file_->errorString().toStdString());
            break;
        }
        p += written;
        left -= written;
    }
    buffer_.clear();
}

void ResourceWriter::Fail(const std::string& reason) {
    failed_ = true;
    errorText_ = reason.empty() ? "write failed" : reason;
    file_->cancelWriting();
}

bool ResourceWriter::Close() {
    if (!file_)
        return false;
    if (!failed_)
        Flush();
    bool ok = !failed_;
    if (ok && !file_->commit()) {
        errorText_ = file_->errorString().toStdString();
        ok = false;
    }
    file_.reset();
    return ok;
}
