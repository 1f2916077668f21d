#pragma once

#include "save/Save.h"
#include "save/Target.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace save {

// One save, step by step, as Replace drives it (see Save.h for what it
// promises). Open decides between a new file and writing in place, Write
// takes the bytes, Commit puts them in place.
class Replacement final : public Sink {
public:
    Replacement();
    // An uncommitted save removes its new file; in place, nothing has been
    // written yet. Either way the target is untouched.
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Refuses (false, nothing on disk changed) a folder, a named pipe, a
    // device, a socket, a link loop, and a file the user may not write.
    bool Open(const std::filesystem::path& fileName);
    void Write(std::string_view bytes) override;
    // Writes out what is buffered and puts it in place. False when anything
    // failed; ErrorText() then says why. Then the old file is as it was and no
    // temporary file is left, except where Damaged() says the old bytes were
    // being overwritten: ErrorText() then names the file that keeps them.
    bool Commit();

    const std::string& ErrorText() const { return errorText_; }
    bool Damaged() const { return damaged_; }
    const std::string& WarningText() const { return warningText_; }

private:
    enum class Mode { Closed, Replace, InPlace };

    bool UseNewFile(const struct stat& target, bool exists);
    void Flush();
    bool LockTarget();
    bool CommitReplacing();
    bool CommitInPlace();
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
    struct stat target_ {};  // the old file as it was opened, or as it was locked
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
    ClearedByWrites cleared_;
    bool failed_ = false;
    bool damaged_ = false;
    std::string errorText_;
    std::string warningText_;
};

} // namespace save
