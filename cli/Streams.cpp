#include "cli/Streams.h"

#include <cerrno>
#include <csignal>
#include <system_error>
#include <unistd.h>

namespace resmerge {

namespace {

constexpr std::size_t FlushAt = 64 * 1024;

} // namespace

void Stream::Write(std::string_view bytes) {
    if (error_ != 0)
        return;
    buffer_.append(bytes);
    if (buffer_.size() >= FlushAt)
        Flush();
}

bool Stream::Flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0 && error_ == 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return error_ == 0;
}

Stream& Out() {
    static Stream out(STDOUT_FILENO);
    return out;
}

Stream& Err() {
    static Stream err(STDERR_FILENO);
    return err;
}

void IgnoreWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void Message(std::string_view text) {
    Err().Write("resmerge: ");
    Err().Line(text);
}

std::string SystemText(int error) {
    std::string text = std::generic_category().message(error);
    if (error == EFBIG)
        text += " (the file size limit, ulimit -f, was reached)";
    return text;
}

bool FinishStandardOutput() {
    if (Out().Flush())
        return true;
    Message("standard output: " + SystemText(Out().Error()));
    return false;
}

} // namespace resmerge
