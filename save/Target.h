#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

// The file-system side of a save, on POSIX calls: which file a name means,
// and how a new file is made to be what the old one was.
namespace save {

struct Target {
    bool ok = false;
    std::string error;          // why not, when !ok
    std::filesystem::path path; // the name after following symbolic links
    bool exists = false;        // false: a new file is to be made under `path`
};

// Follows symbolic links in the last part of the name, as opening the name
// for writing would, and refuses what is no regular file: a folder, a named
// pipe, a device, a socket, a link loop. A missing name (a dangling link's
// target included) is a new file.
Target Resolve(const std::filesystem::path& name);

// A new, empty file in the folder, open for writing. Unnamed (O_TMPFILE)
// where the file system has such files, so that a crash leaves nothing
// behind; `name` is then empty until NameNewFile. Elsewhere a short random
// name starting with `prefix`, created exclusively. -1 with errno set when
// the folder takes no new file.
int CreateNewFile(int dirFd, mode_t mode, const char* prefix, std::string& name);

// Gives an unnamed file from CreateNewFile a short random name starting
// with `prefix`; never replaces a file. False with errno set.
bool NameNewFile(int fd, int dirFd, const char* prefix, std::string& name);

// Gives `to` the owner, group, mode (all twelve bits) and extended
// attributes (POSIX ACLs included) of `from`, and checks the result. The
// order is one the kernel cannot undo: a change of owner clears set-id bits
// and capabilities, a change of mode clears neither, so the owner (only where
// it differs) comes first, then the mode, then the attributes with
// `security.capability` last. Writing to `to` afterwards clears them again.
enum class Given {
    All,
    NotByThisUser, // an owner, group, bit or attribute this user may not give
    Failed         // the system failed; errno says why
};
Given CopyAttributes(int fromFd, const struct stat& from, int toFd);

// What the kernel clears on a file when it is written (set-id bits, unless
// the writer has CAP_FSETID) and what it removes (file capabilities, for
// anyone): taken from a file before it is written in place, given back
// after the last write.
struct ClearedByWrites {
    mode_t mode = 0; // all twelve bits
    std::optional<std::string> capability;
};

// False, with errno set, when the file's capabilities cannot be read.
bool ReadClearedByWrites(int fd, const struct stat& info, ClearedByWrites& cleared);

// Whether this user may give back what the writes clear on the file, told
// from the file and the process alone: a trial change of mode is no test,
// since the kernel drops a set-group-id bit it may not keep without a word.
// False with errno set to EPERM.
bool MayPutBack(const struct stat& info, const ClearedByWrites& cleared);

// The mode, then the capabilities (after the mode: a change of mode does not
// remove them), then a look at what the file got. False when any of it is
// missing, with errno set where the system said why.
bool PutBack(int fd, const ClearedByWrites& cleared);

} // namespace save
