#pragma once

// What the commands of loopfinder-names share: exit statuses, the usage text, their arguments,
// and reading the files they are given.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "names/name_syntax.h"

namespace loopfinder::names {

inline constexpr int kInputError = 1;
inline constexpr int kUsageError = 2;

extern const std::string_view kUsage;

// The message, then the usage, on standard error; kUsageError.
int usageError(std::string_view message);

// A long option of a command.
struct CommandOption {
    const char* name;
    bool takes_value;
    // With takes_value: the value may be left out ("--label", or "--label=KEY"; a value must
    // then follow an '=').
    bool value_optional = false;
};

struct FoundOption {
    std::string name;
    std::string value;  // empty for an option without one
    bool has_value = false;
};

struct ParsedArguments {
    std::vector<FoundOption> options;  // in command-line order
    std::vector<std::string> operands;
    std::optional<int> status;  // kUsageError, once said, when the arguments are wrong
};

// `command`'s arguments (argv[0] is the command's name) as getopt_long reads them: "--opt value"
// and "--opt=value", operands anywhere, "--" ending the options. An unknown option or a missing
// value is a usage error.
ParsedArguments parseArguments(int argc, char** argv, std::span<const CommandOption> options);

// A file as the system tells it apart from every other: two paths to it give the same.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

inline bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
}

// A file's bytes, read whole.
struct Input {
    std::string display_name;  // how messages name it
    std::unique_ptr<char[]> bytes;
    std::string_view text;                 // the bytes the file held
    std::optional<FileIdentity> identity;  // for a plain file
};

// The whole file at `path`, or standard input for "-", read through the program's file reader;
// a message on standard error when it fails.
std::optional<Input> readInput(const std::string& path);

// The identity of the file at `path`, if there is one.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// "loopfinder-names: WHAT: the system's reason (os error N)" on standard error, as the program
// words a failed system call.
void reportOsError(std::string_view what, int error);

// Each error as "FILE:LINE:COLUMN: message" on standard error; whether there were none.
bool reportErrors(std::string_view file_name, const std::vector<SourceError>& errors);

}  // namespace loopfinder::names
