#pragma once

// What the commands of loopfinder-names share: exit statuses, the usage text, their arguments,
// and reading the files they are given.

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
};

struct FoundOption {
    std::string name;
    std::string value;  // empty for an option without one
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

struct Input {
    std::string display_name;  // how messages name it
    std::string text;
};

// The whole file, or standard input for "-"; a message on standard error when it fails.
std::optional<Input> readInput(const std::string& path);

// Each error as "FILE:LINE:COLUMN: message" on standard error; whether there were none.
bool reportErrors(std::string_view file_name, const std::vector<SourceError>& errors);

}  // namespace loopfinder::names
