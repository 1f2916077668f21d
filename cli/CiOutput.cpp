/*
 * Finds the folder that file names are given from, names files relative to it, and writes those
 * names as URIs or in workflow commands. UriOf and WorkflowCommand do their own escaping, so both
 * want the plain path that PathFromRoot returns; one escaped beforehand would have its "%" escaped
 * again.
 */
#include "cli/CiOutput.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace resmerge {

namespace {

// Each input character is handled once, so the "%" of an escape is not itself escaped: "50%" and a
// line feed give "50%25%0A". ":" and "," separate only properties, so a message keeps them.
std::string Escaped(std::string_view text, bool property) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '%':
            out += "%25";
            break;
        case '\r':
            out += "%0D";
            break;
        case '\n':
            out += "%0A";
            break;
        case ':':
            out += property ? "%3A" : ":";
            break;
        case ',':
            out += property ? "%2C" : ",";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

namespace {

std::filesystem::path FindRepositoryRoot() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path here = fs::current_path(error);
    // Tested before `error`, so an absolute GITHUB_WORKSPACE serves even where the working folder
    // cannot be read. An empty or relative value is ignored.
    if (const char* workspace = std::getenv("GITHUB_WORKSPACE");
        workspace != nullptr && fs::path(workspace).is_absolute())
        return fs::path(workspace).lexically_normal();
    if (error)
        return {};
    // git's own test for a work tree's top: a .git folder, or the .git file
    // of a linked work tree or a submodule. Looked for rather than asked of
    // git, which is not needed to check a table.
    for (fs::path dir = here;; dir = dir.parent_path()) {
        // With `error` passed, a folder that cannot be looked into counts as having no .git
        // instead of throwing, and the search goes on upwards.
        if (fs::exists(dir / ".git", error))
            return dir;
        // The topmost folder is its own parent; without this test the loop would not end.
        if (dir == dir.parent_path())
            break;
    }
    return here;
}

} // namespace

std::filesystem::path RepositoryRoot() {
    // Found once: every file of a run is named from it.
    static const std::filesystem::path root = FindRepositoryRoot();
    return root;
}

std::string PathFromRoot(const std::string& given, const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path(given);
    if (path.is_relative()) {
        const fs::path here = fs::current_path(error);
        // With no working folder to join it to, a relative name stays relative.
        if (error)
            return path.lexically_normal().generic_string();
        path = here / path;
    }
    path = path.lexically_normal();
    if (!root.empty()) {
        const fs::path relative = path.lexically_relative(root);
        // Under root /w/repo, /w/repo/lang/fr.txt gives lang/fr.txt, while /w/x.txt gives
        // ../../x.txt or the like and so stays absolute. The emptiness test must come first, as an
        // empty path has no first element to read.
        if (!relative.empty() && *relative.begin() != "..")
            return relative.generic_string();
    }
    return path.generic_string();
}

std::string UriOf(const std::string& path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out = path.starts_with('/') ? "file://" : "";
    for (const char byte : path) {
        // Where char is signed, a byte above 0x7F would be negative and index outside Hex. As
        // unsigned, 0xC3 gives "%C3".
        const auto c = static_cast<unsigned char>(byte);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~' || c == '/';
        if (unreserved) {
            out += byte;
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 0xF];
        }
    }
    return out;
}

std::string WorkflowCommand(std::string_view level, const std::string& file, long line,
                            std::string_view title, std::string_view message) {
    std::string properties;
    // A space sets the first property off from the level, commas the later ones, whichever are
    // left out.
    const auto add = [&](std::string_view name, std::string_view value) {
        properties +=
            (properties.empty() ? " " : ",") + std::string(name) + "=" + Escaped(value, true);
    };
    if (!file.empty())
        add("file", file);
    if (line > 0)
        add("line", std::to_string(line));
    if (!title.empty())
        add("title", title);
    return "::" + std::string(level) + properties + "::" + Escaped(message, false);
}

} // namespace resmerge
