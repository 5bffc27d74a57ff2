#pragma once

// What the fault-injection shim (fault_shim.cpp) and the fault sweep share: a file the shim
// maps and fills in while the program runs.

namespace loopfinder::testing {

// Each family counts the calls of all its variants: open counts open, open64, openat and the
// fortified __open_2; malloc counts aligned_alloc and posix_memalign too.
enum class FaultFamily { malloc, calloc, realloc, open, read, pread, write, close, rename };
inline constexpr int kFaultFamilyCount = 9;
inline constexpr const char* kFaultFamilyNames[kFaultFamilyCount] = {
    "malloc", "calloc", "realloc", "open", "read", "pread", "write", "close", "rename"};

struct FaultState {
    unsigned long calls[kFaultFamilyCount];  // counted from the start of main
    unsigned long injected;                  // how many calls were made to fail
    unsigned long first_injected_call;
    int main_started;
    int main_returned;
    int signal;  // the crash signal the shim saw, or SIGALRM for a hang
    int hung;
    char fault_caller[64];  // the object whose call was made to fail: "libfontconfig.so.1"
    char signal_place[64];  // the object where the crash or hang was
    char abort_caller[64];  // the object that called abort() or failed an assert()
};

}  // namespace loopfinder::testing
