// check --format sarif: a SARIF 2.1.0 log, the form code scanning services
// take (GitHub's upload-sarif among them). One rule per check; each result
// names its rule, level, file and line, and carries a fingerprint of file,
// key and check, so that a finding is followed across edits that move it.

#include "cli/CheckReport.h"
#include "cli/CiOutput.h"
#include "cli/Escaping.h"
#include "cli/Streams.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>

namespace resmerge {

namespace {

// FNV-1a: a fingerprint only needs to tell findings apart, not to resist
// anyone.
std::string Fingerprint(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        out[static_cast<std::size_t>(i)] = Hex[hash & 0xF];
    return out;
}

// GitHub takes at most so many results of a run; beyond them it refuses
// the upload.
constexpr long MostResults = 25000;

// A file's location; standard input's is "stdin", which names no file of
// the repository but is one GitHub takes.
std::string Location(const std::string& uri, long line) {
    std::string location = "{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ";
    if (uri.empty())
        location += "\"stdin\", \"description\": {\"text\": \"standard input\"}";
    else if (uri.starts_with("file:"))
        location += JsonText(uri);
    else
        location += JsonText(uri) + ", \"uriBaseId\": \"SRCROOT\"";
    location += "}";
    if (line > 0)
        location += ", \"region\": {\"startLine\": " + std::to_string(line) + "}";
    return location + "}}";
}

// "printf-added" as "PrintfAdded": the friendly name SARIF viewers show.
std::string FriendlyName(std::string_view id) {
    std::string name;
    bool upper = true;
    for (const char c : id) {
        if (c == '-') {
            upper = true;
            continue;
        }
        name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return name;
}

// What a reader of an alert needs: what the check looks for, and how to
// silence it where the finding is intended.
std::string Help(const checks::CheckInfo& c, bool markdown) {
    const std::string name(c.name);
    std::string help = std::string(c.description);
    if (!c.chosen)
        return help + (markdown ? "\n\nThis check always runs: it is what loading the table "
                                  "meets."
                                : " This check always runs: it is what loading the table meets.");
    if (markdown)
        return help + "\n\nWhere the finding is intended, a comment line `/ resmerge: ignore " +
               name +
               "` right above the record silences it; `--checks` chooses the checks "
               "that run.";
    return help + " Where the finding is intended, a comment line \"/ resmerge: ignore " + name +
           "\" right above the record silences it; --checks chooses the checks that run.";
}

// A JSON string of text that Shown() would leave alone but for its line
// breaks: Markdown's paragraphs.
std::string JsonParagraphs(const std::string& text) {
    std::string out;
    for (const char c : JsonText(text))
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Every rule from the one table of checks.
std::string Rules() {
    std::string rules;
    for (const checks::CheckInfo& c : checks::All()) {
        rules += std::string(rules.empty() ? "\n" : ",\n") + "        {\"id\": \"" +
                 std::string(c.name) + "\", \"name\": \"" + FriendlyName(c.name) +
                 "\", \"shortDescription\": {\"text\": " + JsonText(c.summary) +
                 "}, \"fullDescription\": {\"text\": " + JsonText(c.description) +
                 "}, \"help\": {\"text\": " + JsonText(Help(c, false)) +
                 ", \"markdown\": " + JsonParagraphs(Help(c, true)) +
                 "}, \"defaultConfiguration\": {\"level\": \"" +
                 std::string(checks::LevelName(c.level)) +
                 "\", \"enabled\": " + (c.byDefault ? "true" : "false") + "}}";
    }
    return "[" + rules + "\n      ]";
}

std::string FolderUri(const std::filesystem::path& folder) {
    if (folder.empty())
        return "";
    std::string uri = UriOf(folder.generic_string());
    return uri.ends_with('/') ? uri : uri + "/";
}

std::string Notification(const std::string& level, const std::string& text,
                         const std::string& location) {
    return "        {\"level\": \"" + level + "\", \"message\": {\"text\": " + JsonText(text) +
           "}" + (location.empty() ? "" : ", \"locations\": [" + location + "]") + "}";
}

} // namespace

void PrintSarif(const CheckRun& run) {
    std::string results, notifications;
    std::map<std::string, int> seen; // a fingerprint met again gets its count
    const std::filesystem::path root = RepositoryRoot();
    bool failed = false;
    long written = 0, leftOut = 0;
    for (const FileReport& r : run.files) {
        // A finding shown safely is valid UTF-8, as JSON needs; the URI is
        // ASCII whatever bytes the name had.
        const std::string uri = r.file == "-" ? "" : UriOf(PathFromRoot(r.file, root));
        if (!r.error.empty()) {
            failed = true;
            notifications +=
                std::string(notifications.empty() ? "\n" : ",\n") +
                Notification("error", ShownName(r.file) + ": " + r.error, Location(uri, 0));
        }
        for (const Finding& f : r.findings) {
            if (written == MostResults) {
                ++leftOut;
                continue;
            }
            ++written;
            const std::string_view id = checks::Info(f.check).name;
            std::string print = uri + '\0' + std::string(id) + '\0' +
                                (f.key ? "key:" + *f.key : "line:" + std::to_string(f.line));
            if (const int n = seen[print]++; n > 0)
                print += '\0' + std::to_string(n);
            std::size_t index = static_cast<std::size_t>(f.check);
            results += std::string(results.empty() ? "\n" : ",\n") + "    {\"ruleId\": \"" +
                       std::string(id) + "\", \"ruleIndex\": " + std::to_string(index) +
                       ", \"level\": \"" + std::string(checks::LevelName(f.Level())) +
                       "\", \"message\": {\"text\": " + JsonText(f.body) + "}";
            results += ", \"locations\": [" + Location(uri, f.line) + "]";
            results += ", \"partialFingerprints\": {\"resmergeFinding/v1\": \"" +
                       Fingerprint(print) + "\"}}";
        }
    }
    if (leftOut > 0) {
        notifications += std::string(notifications.empty() ? "\n" : ",\n") +
                         Notification("warning",
                                      std::to_string(leftOut) +
                                          " more findings left out: GitHub "
                                          "takes at most " +
                                          std::to_string(MostResults) +
                                          " results of a run; the text form lists them all",
                                      "");
    }
    const std::string base = FolderUri(root);
    Out().Write(
        "{\"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
        " \"version\": \"2.1.0\",\n"
        " \"runs\": [{\n"
        "  \"tool\": {\"driver\": {\"name\": \"resmerge\", \"version\": \"" RM_VERSION "\",\n"
        "      \"rules\": " +
        Rules() + "}},\n" +
        (base.empty()
             ? ""
             : "  \"originalUriBaseIds\": {\"SRCROOT\": {\"uri\": " + JsonText(base) + "}},\n") +
        "  \"invocations\": [{\"executionSuccessful\": " + (failed ? "false" : "true") +
        ", \"toolExecutionNotifications\": [" + notifications +
        (notifications.empty() ? "" : "\n      ") +
        "]}],\n"
        "  \"results\": [" +
        results + (results.empty() ? "" : "\n  ") + "]\n }]\n}\n");
}

} // namespace resmerge
