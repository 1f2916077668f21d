/*
 * Makes a uniquely named folder under /dev/shm with mkdtemp, aborting on failure, and deletes it
 * with its contents on destruction.
 */
#include "fuzz/ShmFolder.h"

#include <cstdlib>
#include <stdlib.h>

namespace fuzz {

ShmFolder::ShmFolder(const std::string& name) {
    std::string pattern = "/dev/shm/rm-fuzz-" + name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    path_ = pattern;
}

ShmFolder::~ShmFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace fuzz
