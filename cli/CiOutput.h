#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// What CI services read: file names as the repository knows them, and
// GitHub Actions' workflow commands, which its runner turns into
// annotations on the lines they name.
namespace resmerge {

// The folder CI services name a repository's files from: GitHub's checkout
// (GITHUB_WORKSPACE), else the top of the git work tree the working folder
// lies in, else the working folder. Absolute; found once a run.
std::filesystem::path RepositoryRoot();

// The name of `given` relative to `root` ("lang/fr.txt" for "fr.txt" run
// in lang/), as the repository knows it; absolute where the file lies
// outside it. Its bytes are the file's, unescaped.
std::string PathFromRoot(const std::string& given, const std::filesystem::path& root);

// `path` as a URI reference (RFC 3986): a relative one for a relative
// path, a file: URI for an absolute one; every byte but the unreserved
// ones and "/" percent-encoded.
std::string UriOf(const std::string& path);

// "::LEVEL file=F,line=N,title=T::MESSAGE" for `level` error, warning or
// notice; `line` 0 leaves the line out, an empty `file` the file. The
// values are escaped as the runner unescapes them (%, CR, LF; and ":" and
// "," in the properties), so a message cannot end early or start a command
// of its own.
std::string WorkflowCommand(std::string_view level, const std::string& file, long line,
                            std::string_view title, std::string_view message);

} // namespace resmerge
