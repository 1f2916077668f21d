# Two Debian packages from one build (`cpack -G DEB` in a release build):
#   resource-merger  the window, its icons, desktop entry, metainfo, manual
#   resmerge         the command-line tool, its manual and completion
# Each gets what Debian's policy asks of a package without a debian/ folder:
# a changelog and a machine-readable copyright file in its doc folder.
set(RM_MAINTAINER "Resource Merger authors <maintainers@resource-merger.org>")
set(RM_PACKAGES resmerge)
if(RM_BUILD_GUI)
    list(PREPEND RM_PACKAGES resource-merger)
endif()

# The Debian changelog of each package, native versioning (no revision).
set(RM_CHANGELOG_DATE "Tue, 15 Dec 2026 12:00:00 +0000")
# The MIT text of LICENSE, as Debian's copyright format indents it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^.*(Permission is hereby granted)" "\\1" license "${license}")
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " license "${license}")
set(RM_LICENSE_TEXT " ${license}")

foreach(package IN LISTS RM_PACKAGES)
    set(RM_PACKAGE ${package})
    set(doc ${CMAKE_BINARY_DIR}/package-doc/${package})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${doc}/changelog @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${doc}/copyright @ONLY)
    add_custom_command(OUTPUT ${doc}/changelog.gz
        COMMAND gzip -9n -c ${doc}/changelog > ${doc}/changelog.gz
        DEPENDS ${doc}/changelog)
    add_custom_target(changelog_${package} ALL DEPENDS ${doc}/changelog.gz)
    install(FILES ${doc}/changelog.gz ${doc}/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${package})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME resource-merger)
set(CPACK_PACKAGE_VENDOR "the Resource Merger authors")
set(CPACK_PACKAGE_CONTACT "${RM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RM_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${RM_PACKAGES})
# Library dependencies read off each package's binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_RESOURCE-MERGER_PACKAGE_NAME resource-merger)
set(CPACK_DEBIAN_RESOURCE-MERGER_PACKAGE_SECTION text)
set(CPACK_COMPONENT_RESOURCE-MERGER_DESCRIPTION
"editor for text resource tables that merges in missing keys
Resource Merger edits text resource tables: plain text files of records
KEY#value#, with comment lines starting with a slash. Load a table, pick a
key, see its current value beside the value as first loaded, edit it,
revert it, merge in from a second table every key the loaded one lacks,
and save.
.
Every byte of a key or value is kept as it is, in any encoding; a save
replaces the file only once everything has been written, and a value the
format could not read back is refused before anything is written.
.
This package holds the desktop program. The command-line tool for scripts
is in the package resmerge.")

set(CPACK_DEBIAN_RESMERGE_PACKAGE_NAME resmerge)
set(CPACK_DEBIAN_RESMERGE_PACKAGE_SECTION text)
set(CPACK_COMPONENT_RESMERGE_DESCRIPTION
"merge and check text resource tables from the command line
resmerge runs the Load, Load-and-merge and Save commands of Resource
Merger for scripts and pipelines: it starts from one table of records
KEY#value#, adds the keys it lacks from further tables, and writes the
result; or it checks tables for duplicate keys, records beyond the
table's room and values that would not read back unchanged.
.
It needs no graphical environment. The desktop program is in the package
resource-merger.")

include(CPack)
