#pragma once

#include <string>

namespace loopfinder {

// How the messages of the program name a failed system call's errno: the system's text with
// the number behind it, "No space left on device (os error 28)".
std::string describeOsError(int error);

}  // namespace loopfinder
