/*
 * Creates a uniquely named folder on construction and removes or keeps it on destruction, reading
 * the environment afresh at each of these points.
 */
#include "support/scratch_directory.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace loopfinder {

namespace {

bool keepTestFiles() {
    const char* setting = std::getenv("LOOPFINDER_KEEP_TEST_FILES");
    return setting != nullptr && *setting != '\0' && std::strcmp(setting, "0") != 0;
}

}  // namespace

std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

ScratchDirectory::ScratchDirectory(std::string_view prefix) {
    std::string pattern = temporaryFolder() + "/" + std::string(prefix) + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so the pattern is the folder's real path only after
    // it succeeds.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch folder " + pattern + ": " +
                                 std::strerror(errno));
    }
    path_ = std::move(pattern);
}

ScratchDirectory::~ScratchDirectory() {
    if (keepTestFiles()) {
        std::fprintf(stderr, "kept %s\n", path_.c_str());
        return;
    }
    // Takes the file system errors that remove_all would otherwise throw, which from a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::file(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

}  // namespace loopfinder
