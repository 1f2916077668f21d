// po import: a PO file made by po export, and perhaps rewritten by a PO
// editor or gettext's tools since, made a table again: msgctxt the key,
// msgstr the value, and the source text where msgstr is still empty.

#include "cli/Escaping.h"
#include "cli/Input.h"
#include "cli/Options.h"
#include "cli/PoMarks.h"
#include "cli/PoText.h"
#include "cli/Streams.h"
#include "cli/TableOutput.h"
#include "save/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace resmerge {

namespace {

using po::Charset;

struct PoEntry {
    long line = 0; // of its first keyword
    bool obsolete = false;
    bool emptyOnPurpose = false;
    bool notInTable = false;
    bool hasContext = false;
    std::string context, id, str;
    bool sawStr = false;
    bool started = false;

    bool IsHeader() const { return !hasContext && id.empty() && !obsolete; }
};

// The charset a header's Content-Type names, if it names one.
std::optional<Charset> CharsetOfHeader(const std::string& header) {
    const std::size_t at = header.find("charset=");
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t from = at + 8;
    const std::size_t end = header.find_first_of(" ;\n", from);
    return Charset::Named(header.substr(from, end == std::string::npos ? end : end - from));
}

// The PO file's bytes, mapped and read in at once: a PO file is read once
// from end to end, and page by page the faults of a copy would cost more
// than the read.
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (size_ > 0)
            ::munmap(data_, size_);
    }

    bool Open(const std::string& path, std::string& error) {
        struct stat info {};
        const int fd = OpenRegularFile(path.c_str(), info, error);
        if (fd < 0)
            return false;
        size_ = static_cast<std::size_t>(info.st_size);
        if (size_ > 0) {
            data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (data_ == MAP_FAILED) {
                error = SystemMessage(errno);
                size_ = 0;
            }
        }
        ::close(fd);
        return error.empty();
    }
    std::string_view Bytes() const {
        return size_ == 0 ? std::string_view() : std::string_view(static_cast<char*>(data_), size_);
    }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// Reads the entries of a PO file in order, as gettext's tools write them.
class PoParser {
public:
    PoParser(std::string_view bytes, const std::string& given) : bytes_(bytes), given_(given) {}

    // The next entry; false at the end or on a malformed line (told).
    bool Next(PoEntry& entry) {
        entry = PoEntry();
        while (pos_ < bytes_.size()) {
            const std::size_t end = bytes_.find('\n', pos_);
            std::string_view line = bytes_.substr(
                pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            // A comment or keyword after a msgstr starts the next entry:
            // this line is read again then.
            if (entry.sawStr && StartsEntry(line))
                return true;
            pos_ = end == std::string_view::npos ? bytes_.size() : end + 1;
            ++lineNumber_;
            if (!Take(line, entry))
                return false;
        }
        return entry.started;
    }
    bool Failed() const { return failed_; }
    void SetCharset(const Charset& charset) { charset_ = charset; }

private:
    static bool StartsEntry(std::string_view line) {
        if (line.starts_with("#~")) {
            // "#~ " before a string continues the obsolete entry.
            line.remove_prefix(2);
            line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
            return !line.starts_with('"');
        }
        return line.starts_with('#') || line.starts_with("msgctxt") || line.starts_with("msgid");
    }

    bool Fail(const std::string& what) {
        Err().Line(ShownName(given_) + ":" + std::to_string(lineNumber_) + ": " + what);
        failed_ = true;
        return false;
    }

    bool Take(std::string_view line, PoEntry& entry) {
        if (line.starts_with("#~")) {
            line.remove_prefix(2);
            if (line.starts_with('|'))
                return true; // a previous msgid of an obsolete entry
            entry.obsolete = true;
            line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        } else if (line.starts_with("#.")) {
            std::string_view text = line.substr(2);
            text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
            entry.emptyOnPurpose = entry.emptyOnPurpose || text == po::EmptyOnPurpose;
            entry.notInTable = entry.notInTable || text == po::NotInTable;
            entry.started = true;
            return true;
        } else if (line.starts_with('#')) {
            entry.started = true;
            return true;
        }
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.empty())
            return true;
        if (line.front() == '"') {
            if (target_ == nullptr)
                return Fail("a string that follows no keyword");
            return po::ReadString(line, charset_, *target_) || Fail("a malformed string");
        }
        const std::size_t space = line.find_first_of(" \t");
        if (space == std::string_view::npos)
            return Fail("a keyword without its string");
        const std::string_view keyword = line.substr(0, space);
        std::string_view quoted = line.substr(space);
        quoted.remove_prefix(quoted.find_first_not_of(" \t"));
        if (!entry.started || entry.line == 0)
            entry.line = lineNumber_;
        entry.started = true;
        if (keyword == "msgctxt") {
            entry.hasContext = true;
            target_ = &entry.context;
        } else if (keyword == "msgid") {
            target_ = &entry.id;
        } else if (keyword == "msgstr" || keyword == "msgstr[0]") {
            entry.sawStr = true;
            target_ = &entry.str;
        } else if (keyword == "msgid_plural" || keyword.starts_with("msgstr[")) {
            ignored_.clear();
            target_ = &ignored_; // a table has no plural forms
        } else {
            return Fail("an unknown keyword");
        }
        target_->clear();
        return po::ReadString(quoted, charset_, *target_) || Fail("a malformed string");
    }

    std::string_view bytes_;
    const std::string& given_;
    std::size_t pos_ = 0;
    long lineNumber_ = 0;
    Charset charset_ = Charset::Utf8();
    std::string* target_ = nullptr;
    std::string ignored_;
    bool failed_ = false;
};

} // namespace

int PoImport(const Options& options) {
    const std::string& po = options.operands[0];
    const std::string poName = ShownName(po);
    const std::string notWritten = "; " + OutputName(options.output) + " was not written";
    std::string error;
    const Input input = ResolveInput(po, error);
    MappedFile file;
    if (!error.empty() || !file.Open(input.path, error)) {
        Message(poName + ": cannot read: " + error + notWritten);
        return ExitFailed;
    }
    const bool told = options.verbosity != Verbosity::Quiet;
    EntryTable& table = ProcessTable();
    table.Empty();
    long noRoom = 0;
    {
        EntryTable::Fill fill(table);
        PoParser parser(file.Bytes(), po);
        PoEntry entry;
        bool first = true;
        while (parser.Next(entry)) {
            if (first && entry.IsHeader()) {
                first = false;
                if (const std::optional<Charset> charset = CharsetOfHeader(entry.str))
                    parser.SetCharset(*charset);
                continue;
            }
            first = false;
            if (!entry.sawStr)
                continue;
            if (!entry.hasContext) {
                if (told)
                    Err().Line(poName + ":" + std::to_string(entry.line) +
                               ": an entry without msgctxt names no key; left out");
                continue;
            }
            if (entry.context.empty()) {
                if (told)
                    Err().Line(poName + ":" + std::to_string(entry.line) +
                               ": an empty msgctxt names no key; left out");
                continue;
            }
            if (entry.obsolete && options.dropObsolete)
                continue;
            if (entry.str.empty() && entry.notInTable)
                continue; // still to translate, and the table never had it
            std::string value = !entry.str.empty() || entry.emptyOnPurpose ? std::move(entry.str)
                                                                           : std::move(entry.id);
            if (!fill.Store(std::move(entry.context), std::move(value)))
                ++noRoom;
        }
        if (parser.Failed()) {
            Message(poName + ": not a PO file that can be read" + notWritten);
            return ExitFailed;
        }
    }
    if (noRoom > 0) {
        Message(poName + ": " + std::to_string(noRoom) +
                (noRoom == 1 ? " record was" : " records were") +
                " not stored: the table holds at most " + std::to_string(EntryTable::MaxEntries) +
                " entries" + (options.allowFull ? "" : notWritten));
        if (!options.allowFull)
            return ExitFailed;
    }
    LogLines log(told, true);
    return WriteTable(table, options.output, options.dryRun, log) ? ExitOk : ExitFailed;
}

} // namespace resmerge
