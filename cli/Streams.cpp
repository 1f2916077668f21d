/*
 * Gathers output in memory and passes it to a file descriptor in large blocks, keeping the first
 * error number it meets. Line and Command run their text through SafeLine; Write takes bytes as
 * they are. Nothing flushes on destruction, so bytes still buffered are lost unless Flush runs,
 * which FinishStandardOutput does for standard output.
 */
#include "cli/Streams.h"

#include "cli/Escaping.h"
#include "save/SystemCalls.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace resmerge {

namespace {

constexpr std::size_t FlushAt = 64 * 1024;
constexpr std::string_view SizeLimitHint = " (the file size limit, ulimit -f, was reached)";

} // namespace

void Stream::Write(std::string_view bytes) {
    if (error_ != 0)
        return;
    // A block as large as the buffer goes out as it is, not copied first.
    if (buffer_.empty() && bytes.size() >= FlushAt) {
        // The empty buffer matters for order: with 10 bytes waiting, the block is appended behind
        // them instead.
        error_ = WriteAll(fd_, bytes.data(), bytes.size());
        return;
    }
    buffer_.append(bytes);
    if (buffer_.size() >= FlushAt)
        Flush();
}

void Stream::Line(std::string_view text) {
    Write(SafeLine(text));
    Write("\n");
}

void Stream::Command(std::string_view text) {
    Write(SafeLine(text, true));
    Write("\n");
}

bool Stream::Flush() {
    if (error_ == 0)
        error_ = WriteAll(fd_, buffer_.data(), buffer_.size());
    // Dropped after a failure too: error_ stays set, so the bytes are not tried again.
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
    Err().Line("resmerge: " + std::string(text));
}

std::string SystemText(int error) {
    std::string text = SystemMessage(error);
    if (error == EFBIG)
        text += SizeLimitHint;
    return text;
}

std::string ReasonText(const std::string& reason) {
    // No errno is at hand here, so the limit is recognised by its system message.
    if (reason.find(SystemMessage(EFBIG)) == std::string::npos)
        return reason;
    return reason + std::string(SizeLimitHint);
}

bool FinishStandardOutput() {
    if (Out().Flush())
        return true;
    Message("standard output: " + SystemText(Out().Error()));
    return false;
}

} // namespace resmerge
