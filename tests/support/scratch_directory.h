#pragma once

#include <string>
#include <string_view>

namespace loopfinder {

// A folder of one test's own under the temporary folder, removed with everything in it when
// the object goes, whether the test passed or failed. With LOOPFINDER_KEEP_TEST_FILES set
// (to anything but "" or "0") it is left in place and its path printed on standard error, for
// looking into a failure.
class ScratchDirectory {
  public:
    // The folder's name starts with `prefix`; a random tail keeps parallel tests apart.
    explicit ScratchDirectory(std::string_view prefix);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string file(std::string_view name) const;

  private:
    std::string path_;
};

// $TMPDIR, or /tmp when it is unset or empty.
std::string temporaryFolder();

}  // namespace loopfinder
