#pragma once

// What the fault-injection shim (fault_shim.cpp) and the fault sweep share: a file the shim
// maps and fills in while the program runs, and the records of the program's own allocations
// that a counting run can ask the shim to write.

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
    // The calls made by the program's own code (its executable, directly or through libc and
    // libstdc++, as operator new does); the rest are the libraries'.
    unsigned long own_calls[kFaultFamilyCount];
    int fault_by_program;  // whether the call made to fail was the program's own
};

// One allocation of the program's own code, as a counting run records it: which of the
// family's own calls it was, how much it asked for, and the innermost frames of the program
// that made it, as offsets into the executable (0 past the last).
inline constexpr int kOwnCallFrames = 4;
struct OwnCallRecord {
    int family;
    unsigned long call;
    unsigned long size;
    unsigned long frames[kOwnCallFrames];
};

}  // namespace loopfinder::testing
