#pragma once

#include <string>
#include <string_view>

namespace resmerge {

// Standard output or standard error, written with write(2) from a buffer of
// our own so that a failure (a full disk, a closed pipe, a file size limit)
// is caught with its errno. After the first failure the stream takes no more
// bytes, and the work goes on: what the stream missed is reported once, at
// the end.
class Stream {
public:
    explicit Stream(int fd) : fd_(fd) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void Write(std::string_view bytes);
    // A line of text: outside text that reached it raw is escaped, and it
    // cannot begin as a CI runner's workflow command (SafeLine).
    void Line(std::string_view text);
    // A workflow command resmerge writes on purpose ("::error file=...").
    void Command(std::string_view text);
    // False when a write has failed, now or before.
    bool Flush();
    int Error() const { return error_; }

private:
    int fd_;
    std::string buffer_;
    int error_ = 0;
};

Stream& Out();
Stream& Err();

// Signals that would end the process where a failed write should be
// reported instead: SIGPIPE (a closed pipe) and SIGXFSZ (a file size limit).
void IgnoreWriteSignals();

// A message about the run, not a finding: "resmerge: " first.
void Message(std::string_view text);

// The system's words for an errno, with a hint where the words alone do not
// say what the limit is.
std::string SystemText(int error);
// A failure reason already in the system's words, with the same hint.
std::string ReasonText(const std::string& reason);

// Flushes standard output and reports a failure there on standard error;
// false when it failed.
bool FinishStandardOutput();

} // namespace resmerge
