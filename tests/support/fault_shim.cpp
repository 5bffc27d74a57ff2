// An LD_PRELOAD library that fails one chosen call of the program, for the fault sweeps
// (tests/fault_sweep_test.cpp, tests/own_allocation_sweep_test.cpp): the Nth call of a family
// of functions (malloc, calloc, realloc, open, read, pread, write, close, rename) fails with a
// chosen errno, once or from then on.
//
// Only the calls made while the program's main runs are counted. The dynamic loader, libc and
// libstdc++ allocate before main, differently from one machine and one library version to the
// next, and the program cannot answer for those calls; so the shim wraps __libc_start_main and
// arms itself as main is entered. Everything before that passes straight through.
//
// Settings, read once when main starts:
//   LOOPFINDER_FAULT_STATE   a file of sizeof(FaultState) bytes that the shim maps shared and
//                            fills in as the run goes: the call counts, whether the fault was
//                            injected and by whose call, and where a crash or a hang was. It
//                            survives any end of the process, _Exit and signals included.
//   LOOPFINDER_FAULT         "FAMILY:N:ERRNO" fails the Nth call once, "FAMILY:N:ERRNO:on"
//                            every call from the Nth; FAMILY "alloc" stands for malloc, calloc
//                            and realloc together; unset: count only. A last ":own" counts and
//                            fails only the calls of the program's own code, leaving the
//                            libraries' alone: "malloc:N:ERRNO:own", "malloc:N:ERRNO:on:own".
//   LOOPFINDER_FAULT_OWN_CALLS  a file to which each allocation of the program's own code is
//                            added as an OwnCallRecord, for a counting run.
//   LOOPFINDER_FAULT_SECONDS a hang is ended after this many seconds by SIGALRM, which records
//                            where the program was.
//
// The program's own code is its executable, whichever program it is. A call whose return
// address lies in libc, libstdc++ or libgcc (malloc from operator new, from strdup, from
// throwing an exception) is put down to the first frame outside them: the program's, or a
// library's that asked libc to allocate.
//
// The shim itself never allocates: the real functions are reached through system calls and
// glibc's __libc_* allocator entry points, not through dlsym, and the state is a shared mapping.
//
// Built for a program with AddressSanitizer (LOOPFINDER_FAULT_SHIM_FOR_ASAN), it is loaded
// before the sanitizer's runtime and hands the allocations it lets through to the sanitizer's
// allocator, whose free() the program calls; and it counts operator new as malloc, since the
// sanitizer's operator new allocates without calling malloc.

// The fortified inline read and pread of the hardened build would clash with the replacements.
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "support/fault_state.h"

// Where the allocations go when they are not failed: glibc's allocator, or, in a program built
// with AddressSanitizer, the sanitizer's, whose free() and operator delete the program calls.
#ifdef LOOPFINDER_FAULT_SHIM_FOR_ASAN
extern "C" {
void* __interceptor_malloc(std::size_t size);
void* __interceptor_calloc(std::size_t count, std::size_t size);
void* __interceptor_realloc(void* pointer, std::size_t size);
void* __interceptor_aligned_alloc(std::size_t alignment, std::size_t size);
int __interceptor_posix_memalign(void** out, std::size_t alignment, std::size_t size);
}
#define LOOPFINDER_REAL_MALLOC __interceptor_malloc
#define LOOPFINDER_REAL_CALLOC __interceptor_calloc
#define LOOPFINDER_REAL_REALLOC __interceptor_realloc
#define LOOPFINDER_REAL_ALIGNED_ALLOC __interceptor_aligned_alloc
#else
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}
#define LOOPFINDER_REAL_MALLOC __libc_malloc
#define LOOPFINDER_REAL_CALLOC __libc_calloc
#define LOOPFINDER_REAL_REALLOC __libc_realloc
#define LOOPFINDER_REAL_ALIGNED_ALLOC __libc_memalign
#endif

namespace {

using loopfinder::testing::FaultFamily;
using loopfinder::testing::FaultState;
using loopfinder::testing::kFaultFamilyCount;
using loopfinder::testing::kFaultFamilyNames;
using loopfinder::testing::kOwnCallFrames;
using loopfinder::testing::OwnCallRecord;

FaultState* state = nullptr;
bool armed = false;
// "alloc" fails malloc, calloc and realloc alike, each from its own Nth call.
constexpr int kEveryAllocation = -2;
int fault_family = -1;
unsigned long fault_call = 0;
int fault_errno = 0;
bool fault_persists = false;
bool fault_own_only = false;
int own_calls_log = -1;  // LOOPFINDER_FAULT_OWN_CALLS, open for appending

// The base name of the object that holds `address`, into `to`.
void nameObject(const void* address, char (&to)[sizeof FaultState::fault_caller]) {
    Dl_info info{};
    const char* name = "?";
    if (address != nullptr && ::dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
        name = info.dli_fname;
        if (const char* slash = std::strrchr(name, '/')) {
            name = slash + 1;
        }
    }
    std::strncpy(to, name, sizeof to - 1);
}

bool isLibc(const char* name) {
    return std::strcmp(name, "libc.so.6") == 0;
}

// Names, into `to`, the object of the first of `frames` that is neither libc's nor the shim's.
// True when there is one.
bool nameFirstCallerOutsideLibc(void* const* frames, int count,
                                char (&to)[sizeof FaultState::fault_caller]) {
    char shim[sizeof FaultState::fault_caller] = {};
    nameObject(reinterpret_cast<const void*>(&nameObject), shim);
    for (int i = 0; i < count; ++i) {
        char name[sizeof FaultState::fault_caller] = {};
        nameObject(frames[i], name);
        if (!isLibc(name) && std::strcmp(name, shim) != 0) {
            std::memcpy(to, name, sizeof name);
            return true;
        }
    }
    return false;
}

// Where the program's executable, and the objects that only pass a call on, lie in memory;
// found once, as main starts, from the loaded objects' segments.
struct AddressRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;

    bool holds(const void* address) const {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        return at >= begin && at < end;
    }
};

AddressRange program_range;
std::uintptr_t program_base = 0;
constexpr int kMostPassingObjects = 8;
AddressRange passing_ranges[kMostPassingObjects];
int passing_count = 0;

// libc, the C++ runtime and the unwinder allocate for whoever called them; so does the shim.
bool passesCallsOn(const char* name) {
    for (const char* prefix : {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "libasan.so",
                               "libubsan.so", "ld-linux"}) {
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) {
            return true;
        }
    }
    return false;
}

AddressRange segmentsOf(const dl_phdr_info* info) {
    AddressRange range{~std::uintptr_t{0}, 0};
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD) {
            const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
            range.begin = begin < range.begin ? begin : range.begin;
            range.end = begin + header.p_memsz > range.end ? begin + header.p_memsz : range.end;
        }
    }
    return range;
}

int noteObject(dl_phdr_info* info, std::size_t, void* first) {
    const AddressRange range = segmentsOf(info);
    const char* slash = info->dlpi_name != nullptr ? std::strrchr(info->dlpi_name, '/') : nullptr;
    const char* name = slash != nullptr ? slash + 1 : (info->dlpi_name ? info->dlpi_name : "");
    bool& is_first = *static_cast<bool*>(first);
    if (is_first) {
        // The executable comes first.
        program_range = range;
        program_base = info->dlpi_addr;
        is_first = false;
    } else if ((passesCallsOn(name) || range.holds(reinterpret_cast<const void*>(&noteObject))) &&
               passing_count < kMostPassingObjects) {
        passing_ranges[passing_count++] = range;
    }
    return 0;
}

void findObjects() {
    bool first = true;
    ::dl_iterate_phdr(noteObject, &first);
}

bool passesOn(const void* address) {
    for (int i = 0; i < passing_count; ++i) {
        if (passing_ranges[i].holds(address)) {
            return true;
        }
    }
    return false;
}

// Whether the call that returns to `caller` was made by the program's own code; its innermost
// frames in the program, as offsets into the executable, go to `frames` when asked for.
bool madeByProgram(const void* caller, unsigned long* frames = nullptr) {
    if (frames == nullptr) {
        if (program_range.holds(caller)) {
            return true;
        }
        if (!passesOn(caller)) {
            return false;
        }
    }
    void* stack[64];
    const int count = ::backtrace(stack, 64);
    bool own = false;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (program_range.holds(stack[i])) {
            own = true;
            if (frames == nullptr) {
                return true;
            }
            if (kept < kOwnCallFrames) {
                frames[kept++] = reinterpret_cast<std::uintptr_t>(stack[i]) - program_base;
            }
        } else if (!own && !passesOn(stack[i])) {
            return false;
        }
    }
    return own;
}

void recordOwnCall(FaultFamily family, unsigned long call, std::size_t size) {
    OwnCallRecord record{};
    record.family = static_cast<int>(family);
    record.call = call;
    record.size = size;
    madeByProgram(nullptr, record.frames);
    ::syscall(SYS_write, own_calls_log, &record, sizeof record);
}

// The object whose call is made to fail. A call libc makes on a caller's behalf (the malloc
// inside fopen or opendir) is put down to that caller: a library that opens its own files
// through libc is the one that carries on, or not, without them.
void nameFaultCaller(const void* caller) {
    nameObject(caller, state->fault_caller);
    if (isLibc(state->fault_caller)) {
        void* frames[64];
        nameFirstCallerOutsideLibc(frames, ::backtrace(frames, 64), state->fault_caller);
    }
}

// Counts the call; true when it is to fail, with errno set. `size` is what an allocation asks
// for.
bool shouldFail(FaultFamily family, const void* caller, std::size_t size = 0) {
    if (!armed) {
        return false;
    }
    const auto index = static_cast<int>(family);
    unsigned long call = ++state->calls[index];
    // Only allocations are counted by caller.
    const bool allocation = family <= FaultFamily::realloc;
    const bool own = allocation && madeByProgram(caller);
    if (own) {
        const unsigned long own_call = ++state->own_calls[index];
        if (own_calls_log >= 0) {
            recordOwnCall(family, own_call, size);
        }
        if (fault_own_only) {
            call = own_call;
        }
    } else if (fault_own_only) {
        return false;
    }
    const bool chosen = index == fault_family || (fault_family == kEveryAllocation && allocation);
    if (!chosen || call < fault_call || (call > fault_call && !fault_persists)) {
        return false;
    }
    if (state->injected++ == 0) {
        state->first_injected_call = call;
        state->fault_by_program = allocation ? own : madeByProgram(caller);
        nameFaultCaller(caller);
    }
    errno = fault_errno;
    return true;
}

unsigned long parseNumber(const char*& text) {
    unsigned long value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + static_cast<unsigned long>(*text++ - '0');
    }
    return value;
}

void readFaultSetting() {
    const char* setting = std::getenv("LOOPFINDER_FAULT");
    if (setting == nullptr) {
        return;
    }
    const char* colon = std::strchr(setting, ':');
    if (colon == nullptr) {
        return;
    }
    if (std::strncmp(setting, "alloc:", 6) == 0) {
        fault_family = kEveryAllocation;
    }
    for (int family = 0; family < kFaultFamilyCount; ++family) {
        const char* name = kFaultFamilyNames[family];
        if (std::strlen(name) == static_cast<std::size_t>(colon - setting) &&
            std::strncmp(name, setting, static_cast<std::size_t>(colon - setting)) == 0) {
            fault_family = family;
        }
    }
    const char* next = colon + 1;
    fault_call = parseNumber(next);
    if (*next == ':') {
        ++next;
        fault_errno = static_cast<int>(parseNumber(next));
    }
    fault_persists = std::strncmp(next, ":on", 3) == 0;
    next += fault_persists ? 3 : 0;
    fault_own_only = std::strcmp(next, ":own") == 0;
}

// Where the program was when it crashed or hung, then the signal's own default end.
char alternate_stack[64 << 10];

// The object of the first frame, from the faulting one outwards, that is not libc's: a crash in
// strlen is the crash of whoever handed strlen a null.
void nameCrashPlace(const void* pc) {
    nameObject(pc, state->signal_place);
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    bool past_handler = false;
    for (int i = 0; i < count; ++i) {
        char name[sizeof FaultState::signal_place] = {};
        nameObject(frames[i], name);
        // The frames of the handler itself and of the signal trampoline come first.
        if (!past_handler) {
            past_handler = std::strcmp(name, "libc.so.6") == 0;
            continue;
        }
        if (std::strcmp(name, "libc.so.6") != 0) {
            std::memcpy(state->signal_place, name, sizeof name);
            return;
        }
    }
}

extern "C" void onFatalSignal(int signal, siginfo_t*, void* context) {
    const auto* registers = static_cast<const ucontext_t*>(context);
    const auto pc = reinterpret_cast<const void*>(registers->uc_mcontext.gregs[REG_RIP]);
    state->signal = signal;
    nameCrashPlace(pc);
    if (signal == SIGALRM) {
        state->hung = 1;
        ::raise(SIGKILL);
    }
    ::signal(signal, SIG_DFL);  // the faulting instruction runs again and ends the process
}

void watchForCrashes() {
    // backtrace loads its unwinder on first use, which allocates: not in a crash.
    void* frame[1];
    ::backtrace(frame, 1);
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGALRM}) {
        ::sigaction(signal, &action, nullptr);
    }
    if (const char* seconds = std::getenv("LOOPFINDER_FAULT_SECONDS")) {
        ::alarm(static_cast<unsigned>(std::atoi(seconds)));
    }
}

void arm() {
    const char* path = std::getenv("LOOPFINDER_FAULT_STATE");
    if (path == nullptr) {
        return;
    }
    const int fd = static_cast<int>(::syscall(SYS_open, path, O_RDWR | O_CLOEXEC));
    if (fd < 0) {
        return;
    }
    void* mapped = ::mmap(nullptr, sizeof(FaultState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::syscall(SYS_close, fd);
    if (mapped == MAP_FAILED) {
        return;
    }
    state = static_cast<FaultState*>(mapped);
    readFaultSetting();
    findObjects();
    if (const char* log = std::getenv("LOOPFINDER_FAULT_OWN_CALLS")) {
        own_calls_log = static_cast<int>(
            ::syscall(SYS_open, log, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644));
    }
    watchForCrashes();
    state->main_started = 1;
    armed = true;
}

using MainFunction = int (*)(int, char**, char**);
MainFunction real_main = nullptr;

int armedMain(int argc, char** argv, char** environment) {
    arm();
    const int status = real_main(argc, argv, environment);
    armed = false;
    if (state != nullptr) {
        state->main_returned = 1;
    }
    return status;
}

long fail() {
    return -1;
}

}  // namespace

namespace {
int openAt(int folder, const char* path, int flags, mode_t mode, const void* caller) {
    if (shouldFail(FaultFamily::open, caller)) {
        return static_cast<int>(fail());
    }
    return static_cast<int>(::syscall(SYS_openat, folder, path, flags, mode));
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

ssize_t readOrFail(int fd, void* data, std::size_t size, const void* caller) {
    if (shouldFail(FaultFamily::read, caller)) {
        return fail();
    }
    return ::syscall(SYS_read, fd, data, size);
}

}  // namespace

extern "C" {

using StartMain = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);

int __libc_start_main(MainFunction main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtld_fini)(), void* stack_end) {
    real_main = main;
    const auto real = reinterpret_cast<StartMain>(::dlsym(RTLD_NEXT, "__libc_start_main"));
    return real(armedMain, argc, argv, init, fini, rtld_fini, stack_end);
}

#define LOOPFINDER_CALLER __builtin_return_address(0)

void* malloc(std::size_t size) {
    return shouldFail(FaultFamily::malloc, LOOPFINDER_CALLER, size) ? nullptr
                                                                    : LOOPFINDER_REAL_MALLOC(size);
}

void* calloc(std::size_t count, std::size_t size) {
    return shouldFail(FaultFamily::calloc, LOOPFINDER_CALLER, count * size)
               ? nullptr
               : LOOPFINDER_REAL_CALLOC(count, size);
}

void* realloc(void* pointer, std::size_t size) {
    return shouldFail(FaultFamily::realloc, LOOPFINDER_CALLER, size)
               ? nullptr
               : LOOPFINDER_REAL_REALLOC(pointer, size);
}

// Aligned allocations count as malloc: operator new with an alignment ends here.
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return shouldFail(FaultFamily::malloc, LOOPFINDER_CALLER, size)
               ? nullptr
               : LOOPFINDER_REAL_ALIGNED_ALLOC(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (shouldFail(FaultFamily::malloc, LOOPFINDER_CALLER, size)) {
        return ENOMEM;
    }
    void* memory = LOOPFINDER_REAL_ALIGNED_ALLOC(alignment, size);
    if (memory == nullptr) {
        return ENOMEM;
    }
    *out = memory;
    return 0;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAt(AT_FDCWD, path, flags, mode, LOOPFINDER_CALLER);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAt(folder, path, flags, mode, LOOPFINDER_CALLER);
}

// On 64-bit Linux the 64-bit names are the same functions.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));

int __open_2(const char* path, int flags) {
    return openAt(AT_FDCWD, path, flags, 0, LOOPFINDER_CALLER);
}

int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));

int __openat_2(int folder, const char* path, int flags) {
    return openAt(folder, path, flags, 0, LOOPFINDER_CALLER);
}

ssize_t read(int fd, void* data, std::size_t size) {
    return readOrFail(fd, data, size, LOOPFINDER_CALLER);
}

ssize_t __read_chk(int fd, void* data, std::size_t size, std::size_t) {
    return readOrFail(fd, data, size, LOOPFINDER_CALLER);
}

ssize_t pread(int fd, void* data, std::size_t size, off_t offset) {
    if (shouldFail(FaultFamily::pread, LOOPFINDER_CALLER)) {
        return fail();
    }
    return ::syscall(SYS_pread64, fd, data, size, offset);
}

ssize_t pread64(int fd, void* data, std::size_t size, off_t offset) __attribute__((alias("pread")));

// Writes to standard error never fail: that is where the sweep reads how the run ended.
ssize_t write(int fd, const void* data, std::size_t size) {
    if (fd != STDERR_FILENO && shouldFail(FaultFamily::write, LOOPFINDER_CALLER)) {
        return fail();
    }
    return ::syscall(SYS_write, fd, data, size);
}

// The descriptor is closed even when the call fails, as Linux does for EIO.
int close(int fd) {
    const bool failing = shouldFail(FaultFamily::close, LOOPFINDER_CALLER);
    const int saved = errno;
    const long result = ::syscall(SYS_close, fd);
    if (failing) {
        errno = saved;
        return -1;
    }
    return static_cast<int>(result);
}

int rename(const char* from, const char* to) {
    if (shouldFail(FaultFamily::rename, LOOPFINDER_CALLER)) {
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

int renameat(int from_folder, const char* from, int to_folder, const char* to) {
    if (shouldFail(FaultFamily::rename, LOOPFINDER_CALLER)) {
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, from_folder, from, to_folder, to, 0));
}

// abort() and a failed assert() record who called them: a library's own assertion is the
// library's, std::terminate's abort is the program's.
void abort() {
    if (state != nullptr && state->abort_caller[0] == '\0') {
        nameObject(LOOPFINDER_CALLER, state->abort_caller);
    }
    ::signal(SIGABRT, SIG_DFL);
    ::raise(SIGABRT);
    ::_exit(134);
}

void __assert_fail(const char*, const char*, unsigned, const char*) {
    if (state != nullptr && state->abort_caller[0] == '\0') {
        nameObject(LOOPFINDER_CALLER, state->abort_caller);
    }
    ::signal(SIGABRT, SIG_DFL);
    ::raise(SIGABRT);
    ::_exit(134);
}

}  // extern "C"

#ifdef LOOPFINDER_FAULT_SHIM_FOR_ASAN
// AddressSanitizer's operator new allocates without malloc, so it is counted and failed here,
// as malloc; the sanitizer's own, found after the shim, does the allocating.
namespace {

template <typename Function>
Function nextDefinition(Function& cached, const char* name) {
    if (cached == nullptr) {
        cached = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
    }
    return cached;
}

using New = void* (*)(std::size_t);
using AlignedNew = void* (*)(std::size_t, std::align_val_t);
using NothrowNew = void* (*)(std::size_t, const std::nothrow_t&);
using AlignedNothrowNew = void* (*)(std::size_t, std::align_val_t, const std::nothrow_t&);
New next_new = nullptr;
New next_new_array = nullptr;
AlignedNew next_aligned_new = nullptr;
AlignedNew next_aligned_new_array = nullptr;
NothrowNew next_nothrow_new = nullptr;
NothrowNew next_nothrow_new_array = nullptr;
AlignedNothrowNew next_aligned_nothrow_new = nullptr;
AlignedNothrowNew next_aligned_nothrow_new_array = nullptr;

}  // namespace

// This build of the shim has exceptions, for these alone.
void* operator new(std::size_t size) {
    if (shouldFail(FaultFamily::malloc, LOOPFINDER_CALLER, size)) {
        throw std::bad_alloc();
    }
    return nextDefinition(next_new, "_Znwm")(size);
}

void* operator new[](std::size_t size) {
    if (shouldFail(FaultFamily::malloc, LOOPFINDER_CALLER, size)) {
        throw std::bad_alloc();
    }
    return nextDefinition(next_new_array, "_Znam")(size);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    if (shouldFail(FaultFamily::malloc, LOOPFINDER_CALLER, size)) {
        throw std::bad_alloc();
    }
    return nextDefinition(next_aligned_new, "_ZnwmSt11align_val_t")(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (shouldFail(FaultFamily::malloc, LOOPFINDER_CALLER, size)) {
        throw std::bad_alloc();
    }
    return nextDefinition(next_aligned_new_array, "_ZnamSt11align_val_t")(size, alignment);
}

void* operator new(std::size_t size, const std::nothrow_t& nothrow) noexcept {
    if (shouldFail(FaultFamily::malloc, LOOPFINDER_CALLER, size)) {
        return nullptr;
    }
    return nextDefinition(next_nothrow_new, "_ZnwmRKSt9nothrow_t")(size, nothrow);
}

void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
    if (shouldFail(FaultFamily::malloc, LOOPFINDER_CALLER, size)) {
        return nullptr;
    }
    return nextDefinition(next_nothrow_new_array, "_ZnamRKSt9nothrow_t")(size, nothrow);
}

void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t& nothrow) noexcept {
    if (shouldFail(FaultFamily::malloc, LOOPFINDER_CALLER, size)) {
        return nullptr;
    }
    return nextDefinition(next_aligned_nothrow_new, "_ZnwmSt11align_val_tRKSt9nothrow_t")(
        size, alignment, nothrow);
}

void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& nothrow) noexcept {
    if (shouldFail(FaultFamily::malloc, LOOPFINDER_CALLER, size)) {
        return nullptr;
    }
    return nextDefinition(next_aligned_nothrow_new_array, "_ZnamSt11align_val_tRKSt9nothrow_t")(
        size, alignment, nothrow);
}
#endif
