#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The careful replacement of a file, for every format the project writes:
// the file the name gives, after following symbolic links, gets the new
// bytes and stays what it was (its type, mode, owner, group, links and
// extended attributes), or keeps its old bytes and the caller learns why.
//
// Normally the new bytes go into an unnamed file beside the old one, which
// gets the old file's attributes after its last byte, is synced, named and
// renamed over the old name: the old file stays whole until then and
// whenever anything fails, and a crash leaves nothing behind.
//
// Only where a new file cannot be what the old one is (more than one hard
// link; a folder that takes no new file; an owner or group this user cannot
// give) is the file written in place: its old bytes are first kept aside in
// a file of their own and its new size reserved, so that a full disk still
// fails while the old bytes are untouched, and a failure midway says where
// they are.
//
// Two saves of one file, in this process or another, never interleave: each
// holds a lock on the file while it writes in place, or while it checks the
// old file and renames the new one over it. A save that cannot have the
// lock within a few seconds is refused and changes nothing.
namespace save {

// Where the producer of a file's bytes puts them, in as many pieces as it
// likes: written out as they come where the save makes a new file, held
// until the end where it writes in place.
class Sink {
public:
    virtual void Write(std::string_view bytes) = 0;

protected:
    ~Sink() = default;
};

struct Result {
    enum class Status {
        Saved,
        // Refused before anything was written: a folder, a named pipe, a
        // device, a socket, a link loop, a file the user may not write.
        NotOpened,
        // Failed; the old file is as it was and no temporary file is left.
        Failed,
        // Failed after the old bytes had started to be overwritten in place:
        // `message` names the file that keeps them.
        Damaged,
    };
    Status status = Status::Saved;
    // Why it was not saved, in the system's words where it has them.
    std::string message;
    // After a save: what went wrong once the new bytes were in place (a
    // temporary file that could not be removed, a folder that could not be
    // synced); empty when nothing did.
    std::string warning;

    bool ok() const { return status == Status::Saved; }
};

// The words a refused save ends with when another save of the same file
// held it for longer than a save waits.
inline constexpr std::string_view BusyText = "it is being saved by another program";

// Replaces the file `file` names with what `produce` writes. An exception
// from `produce` leaves the old file as it was and is passed on.
Result Replace(const std::filesystem::path& file, const std::function<void(Sink&)>& produce);
Result Replace(const std::filesystem::path& file, std::string_view bytes);

} // namespace save
