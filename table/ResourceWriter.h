#pragma once

#include "table/SaveTarget.h"

#include <filesystem>
#include <string>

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
    // What the writes clear on the old file, given back after the last one;
    // nothing to give back for a new file.
    std::optional<save_target::ClearedByWrites> cleared_;
    bool failed_ = false;
    bool damaged_ = false;
    std::string errorText_;
};
