#include "cli/GitAttributes.h"

#include "cli/Escaping.h"
#include "cli/Report.h"
#include "cli/Streams.h"

#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace resmerge {

namespace {

namespace fs = std::filesystem;

// Text files a repository of code holds that no table is.
constexpr const char* NonTables[] = {"CMakeLists.txt", "requirements.txt"};

// The non-tables a pattern of git's would match in some folder. A pattern
// without a "/" (or with git's leading "**/") matches a name in any folder;
// one with a "/" is a path from its file's folder, and names a folder or
// file of a layout this check cannot guess, so it is taken as meant.
std::vector<std::string> Caught(std::string pattern) {
    if (pattern.starts_with("**/"))
        pattern.erase(0, 3);
    std::vector<std::string> caught;
    if (pattern.find('/') != std::string::npos)
        return caught;
    for (const char* name : NonTables)
        if (::fnmatch(pattern.c_str(), name, 0) == 0)
            caught.push_back(name);
    return caught;
}

void CheckFile(const fs::path& file, const fs::path& shownFrom) {
    std::ifstream in(file);
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string pattern, attribute;
        if (!(words >> pattern) || pattern.starts_with("#"))
            continue;
        bool driver = false;
        while (words >> attribute)
            driver = driver || attribute == "merge=resmerge";
        const std::vector<std::string> caught =
            driver ? Caught(pattern) : std::vector<std::string>();
        if (caught.empty())
            continue;
        const std::string names = caught.size() == 1 ? caught[0] : caught[0] + " and " + caught[1];
        Message(Where(file.lexically_relative(shownFrom).string(), number) + "warning: '" +
                Shown(pattern) + "' sends " + names +
                " to the merge driver too: name the tables by their folder or a naming "
                "convention (lang/*.txt)");
    }
}

} // namespace

void WarnOfNonTablesRoutedToTheDriver() {
    std::error_code error;
    const fs::path cwd = fs::current_path(error);
    if (error)
        return;
    std::vector<fs::path> folders;
    for (fs::path dir = cwd;; dir = dir.parent_path()) {
        folders.push_back(dir);
        if (fs::exists(dir / ".git", error)) {
            if (fs::is_directory(dir / ".git", error))
                CheckFile(dir / ".git" / "info" / "attributes", cwd);
            for (const fs::path& folder : folders)
                if (fs::is_regular_file(folder / ".gitattributes", error))
                    CheckFile(folder / ".gitattributes", cwd);
            return;
        }
        if (dir == dir.parent_path())
            return; // in no work tree
    }
}

} // namespace resmerge
