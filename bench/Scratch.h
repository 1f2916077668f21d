#pragma once

#include "tests/support/TempDir.h"

#include <filesystem>

namespace bench {

// A scratch folder for one benchmark program, removed when it exits.
inline const std::filesystem::path& ScratchDir() {
    static const testing_support::TempDir dir;
    return dir.Path();
}

} // namespace bench
