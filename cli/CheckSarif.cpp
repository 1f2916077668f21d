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

std::string Location(const std::string& uri, long line) {
    std::string location =
        "{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " + JsonText(uri);
    if (!uri.starts_with("file:"))
        location += ", \"uriBaseId\": \"SRCROOT\"";
    location += "}";
    if (line > 0)
        location += ", \"region\": {\"startLine\": " + std::to_string(line) + "}";
    return location + "}}";
}

std::string Rules() {
    std::string rules;
    for (const checks::CheckInfo& c : checks::All()) {
        rules += std::string(rules.empty() ? "\n" : ",\n") + "        {\"id\": \"" +
                 std::string(c.name) +
                 "\", \"shortDescription\": {\"text\": " + JsonText(c.description) +
                 "}, \"defaultConfiguration\": {\"level\": \"" +
                 std::string(checks::LevelName(c.level)) +
                 "\", \"enabled\": " + (c.byDefault ? "true" : "false") + "}}";
    }
    return "[" + rules + "\n      ]";
}

std::string WorkingFolderUri() {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error)
        return "";
    std::string uri = UriOf(here.generic_string());
    return uri.ends_with('/') ? uri : uri + "/";
}

} // namespace

void PrintSarif(const CheckRun& run) {
    std::string results, notifications;
    std::map<std::string, int> seen; // a fingerprint met again gets its count
    for (const FileReport& r : run.files) {
        // A finding shown safely is valid UTF-8, as JSON needs; the URI is
        // ASCII whatever bytes the name had.
        const std::string uri = r.file == "-" ? "" : UriOf(PathFromWorkingFolder(r.file));
        if (!r.error.empty()) {
            notifications += std::string(notifications.empty() ? "\n" : ",\n") +
                             "        {\"level\": \"error\", \"message\": {\"text\": " +
                             JsonText(ShownName(r.file) + ": " + r.error) + "}" +
                             (uri.empty() ? "" : ", \"locations\": [" + Location(uri, 0) + "]") +
                             "}";
        }
        for (const Finding& f : r.findings) {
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
            if (!uri.empty())
                results += ", \"locations\": [" + Location(uri, f.line) + "]";
            results += ", \"partialFingerprints\": {\"resmergeFinding/v1\": \"" +
                       Fingerprint(print) + "\"}}";
        }
    }
    const std::string base = WorkingFolderUri();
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
        "  \"invocations\": [{\"executionSuccessful\": " +
        (notifications.empty() ? "true" : "false") + ", \"toolExecutionNotifications\": [" +
        notifications + (notifications.empty() ? "" : "\n      ") +
        "]}],\n"
        "  \"results\": [" +
        results + (results.empty() ? "" : "\n  ") + "]\n }]\n}\n");
}

} // namespace resmerge
