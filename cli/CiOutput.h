#pragma once

#include <string>
#include <string_view>

// What CI services read: file names as the repository knows them, and
// GitHub Actions' workflow commands, which its runner turns into
// annotations on the lines they name.
namespace resmerge {

// The name of `given` relative to the working folder, where a CI job stands
// at the root of its checkout ("./fr.txt" and "$PWD/fr.txt" give "fr.txt");
// absolute when the file lies outside it.
std::string PathFromWorkingFolder(const std::string& given);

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
