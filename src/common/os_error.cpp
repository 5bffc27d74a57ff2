/*
 * Formats an errno value, copying strerror's text at once since later calls may overwrite it.
 */
#include "common/os_error.h"

#include <cstring>

namespace loopfinder {

std::string describeOsError(int error) {
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

}  // namespace loopfinder
