#pragma once

#include "table/SaveTarget.h"

#include <filesystem>
#include <string>
#include <string_view>

// Writes records as "KEY#value#" CR LF, every byte of key and value as it is
// (LF becomes CR LF), into the file the name gives after following symbolic
// links, leaving that file what it was: its type, mode, owner, group, links
// and extended attributes.
//
// Normally the new table goes into an unnamed file beside the old one, which
// gets the old file's attributes after its last byte, is synced, named and
// renamed over the old name on Close(): the old file stays whole until then
// and whenever anything fails, and a crash leaves nothing behind.
//
// Only where a new file cannot be what the old one is (more than one hard
// link; a folder that takes no new file; an owner or group this user cannot
// give) is the file written in place, on Close(): its old bytes are first
// kept aside in a file of their own and its new size reserved, so that a
// full disk still fails while the old bytes are untouched, and a failure
// midway says where they are.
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
    // Bytes as they are: a file of another format (a PO file) saved with the
    // same care as a table.
    void WriteText(std::string_view bytes);
    // Writes out what is buffered and puts it in place. False when anything
    // failed; ErrorText() then says why. Then the old file is as it was and no
    // temporary file is left, except where Damaged() says the old bytes were
    // being overwritten: ErrorText() then names the file that keeps them.
    bool Close();

    const std::string& ErrorText() const { return errorText_; }
    // Close failed after the old bytes had started to be overwritten.
    bool Damaged() const { return damaged_; }
    // After a Close that succeeded: what went wrong after the new table was
    // in place (a temporary file that could not be removed, a folder that
    // could not be synced); empty when nothing did.
    const std::string& WarningText() const { return warningText_; }

private:
    enum class Mode { Closed, Replace, InPlace };

    bool UseNewFile(const struct stat& target, bool exists);
    void Flush();
    bool CloseReplacing();
    bool CloseInPlace();
    bool KeepOldBytesAside();
    void RemoveAside(bool saved);
    std::string AsidePath() const;
    bool Reserve(off_t size);
    void Fail(const std::string& reason);
    void Warn(const std::string& what);
    void Discard();
    std::string InFolder(const std::string& name) const;

    Mode mode_ = Mode::Closed;
    int fd_ = -1;            // what is written: the new file, or the target in place
    int targetFd_ = -1;      // the old file, open to write, while the save lasts
    struct stat target_ {};  // the old file as it was opened
    int dirFd_ = -1;         // the folder of the target
    std::string folder_;     // its name, as given, for messages
    std::string targetName_; // in that folder, after following links
    std::string newName_;    // the new file's name in that folder, while it has one
    // In place: the old bytes kept aside, and where; a temporary folder
    // rather than the target's when that one takes no new file.
    int asideDirFd_ = -1;
    std::string asideFolder_;
    std::string asideName_;
    std::string buffer_;
    // What the writes in place clear on the old file, given back after the
    // last one.
    save_target::ClearedByWrites cleared_;
    bool failed_ = false;
    bool damaged_ = false;
    std::string errorText_;
    std::string warningText_;
};
