#include "merge3/TableText.h"

#include "save/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace merge3 {

namespace {

// Whether the file is as it was, by what a change of its bytes moves: the
// size and the modification time, as the record reader judges it too.
bool SameBytes(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

constexpr std::string_view Bom = "\xEF\xBB\xBF";

// A "#" between the key's first byte and the value's: the value of a key
// that no "#" ended starts where the input ended.
bool KeyClosed(const ResourceRecord& r, std::string_view bytes) {
    return r.Closed || bytes.substr(r.KeyOffset, r.ValueOffset - r.KeyOffset).find('#') !=
                           std::string_view::npos;
}

// Keys are names a program looks texts up by: one word of printable bytes
// (letters of any encoding among them). The lines of a build script, a
// requirements list or prose read as keys too, but with blanks or line
// breaks in them, and their "#" comments as records without a key.
void NoteWhatIsNoTable(const ResourceRecord& r, TableText& table) {
    if (r.Key.empty()) {
        // The pass after the last record finds nothing at all.
        if (r.EndOffset != r.KeyOffset) {
            table.notTableLine = r.KeyLine;
            table.notTableWhy = "a \"#\" where a key would start";
        }
        return;
    }
    const auto odd = [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; };
    // A CR reading dropped from the key is one of its bytes all the same.
    const std::string_view raw = std::string_view(table.bytes).substr(r.KeyOffset, r.Key.size());
    if (std::any_of(r.Key.begin(), r.Key.end(), odd) || raw != r.Key) {
        table.notTableLine = r.KeyLine;
        table.notTableWhy = "a key with a blank, a line break or a control character";
    }
}

} // namespace

bool ReadTableFd(int fd, TableText& table, std::string& error) {
    table = TableText();
    struct stat before {};
    if (::fstat(fd, &before) != 0 || ::lseek(fd, 0, SEEK_SET) < 0) {
        error = SystemMessage(errno);
        return false;
    }
    // Places in the bytes are kept in 32 bits.
    if (before.st_size >= INT32_MAX) {
        error = SystemMessage(EFBIG);
        return false;
    }
    // Room for the whole file and for a record in every three bytes at most
    // ("K##"), taken once: grown step by step they would be copied, and
    // what is reserved and never used costs no page.
    const auto size = static_cast<std::size_t>(before.st_size);
    table.bytes.reserve(size);
    table.records.reserve(size / 3 + 1);
    // The records come from the one reader, and the bytes with them, as it
    // reads them: one pass over the file.
    ResourceReader reader;
    reader.OpenStream(fd);
    reader.SetRawBlocks([&](std::string_view block) { table.bytes.append(block); });
    std::size_t previousEnd = 0;
    // A field is taken where it stands unless reading dropped a CR from it.
    const auto place = [&](const std::string& field, std::size_t at, std::uint32_t& where,
                           std::uint32_t& length, bool& owned) {
        length = static_cast<std::uint32_t>(field.size());
        owned = table.bytes.compare(at, field.size(), field) != 0;
        if (owned) {
            at = table.owned.size();
            table.owned += field;
        }
        where = static_cast<std::uint32_t>(at);
    };
    while (!reader.AtEnd()) {
        ResourceRecord r = reader.ReadRecord();
        table.inputEnd = r.EndOffset;
        if (table.records.empty() && r.KeyOffset == 0 && r.Key.starts_with(Bom)) {
            table.bodyStart = Bom.size();
            r.Key.erase(0, Bom.size());
            r.KeyOffset = Bom.size();
        }
        if (table.notTableLine == 0)
            NoteWhatIsNoTable(r, table);
        if (!r.Key.empty()) {
            PlacedRecord& p = table.records.emplace_back();
            p.KeyLine = static_cast<std::uint32_t>(r.KeyLine);
            p.KeyOffset = static_cast<std::uint32_t>(r.KeyOffset);
            p.ValueOffset = static_cast<std::uint32_t>(r.ValueOffset);
            p.EndOffset = static_cast<std::uint32_t>(r.EndOffset);
            p.KeyClosed = KeyClosed(r, table.bytes);
            p.Closed = r.Closed;
            p.previousEnd = static_cast<std::uint32_t>(previousEnd);
            place(r.Key, r.KeyOffset, p.keyAt, p.keyLength, p.keyOwned);
            place(r.Value, r.ValueOffset, p.valueAt, p.valueLength, p.valueOwned);
        }
        previousEnd = r.EndOffset;
    }
    table.utf8 = reader.Utf8();
    if (reader.Failed()) {
        error = reader.ErrorText();
        return false;
    }
    // The reader stops at a Ctrl-Z; the bytes after it are kept all the same.
    for (char chunk[64 * 1024];;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(table.bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = SystemMessage(errno);
            return false;
        }
        if (n == 0)
            break;
        table.bytes.append(chunk, static_cast<std::size_t>(n));
    }
    struct stat after {};
    if (::fstat(fd, &after) != 0) {
        error = SystemMessage(errno);
        return false;
    }
    if (!SameBytes(before, after) || table.inputEnd > table.bytes.size() ||
        static_cast<std::size_t>(after.st_size) != table.bytes.size()) {
        error = "the file changed while it was being read";
        return false;
    }
    return true;
}

bool ReadTableFile(const std::filesystem::path& file, TableText& table, std::string& error) {
    struct stat info {};
    const int fd = OpenRegularFile(file.c_str(), info, error);
    if (fd < 0)
        return false;
    const bool ok = ReadTableFd(fd, table, error);
    ::close(fd);
    return ok;
}

bool TableFromBytes(std::string bytes, TableText& table, std::string& error) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    if (!file) {
        error = SystemMessage(errno);
        return false;
    }
    const int fd = ::fileno(file.get());
    if (const int failed = WriteAll(fd, bytes.data(), bytes.size())) {
        error = SystemMessage(failed);
        return false;
    }
    return ReadTableFd(fd, table, error);
}

} // namespace merge3
