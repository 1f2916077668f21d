#pragma once

#include <filesystem>
#include <string>
#include <sys/stat.h>

// The file-system side of a save, on POSIX calls: which file a name means,
// and how a new file is made to be what the old one was.
namespace save_target {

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

// A new file with a short random name in the folder, created exclusively.
// Returns its descriptor, or -1 with errno set.
int CreateTemporary(int dirFd, mode_t mode, std::string& name);

// Gives `to` the owner, group, mode (all twelve bits) and extended
// attributes (POSIX ACLs included) of `from`, in an order that keeps set-id
// bits, and checks the result. False when any of it could not be given.
bool CopyAttributes(int fromFd, const struct stat& from, int toFd);

} // namespace save_target
