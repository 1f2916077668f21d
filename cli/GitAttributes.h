#pragma once

// What check says of the repository it runs in, besides its tables.
namespace resmerge {

// Warns, on standard error, of each line of the git attributes files that
// apply to the working folder (.gitattributes from it up to the work tree's
// top, and .git/info/attributes) that sends a build script or a package
// list to the merge driver: a pattern such as *.txt that matches
// CMakeLists.txt or requirements.txt. Read as text, without git: cheap.
void WarnOfNonTablesRoutedToTheDriver();

} // namespace resmerge
