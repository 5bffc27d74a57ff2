/*
 * Turns a command line into options and operands, and a path into bytes in memory with the
 * identity of the file they came from. Failures are told on standard error where they are found;
 * the caller gets a status, an empty optional or false, and need not word them again. Parsing goes
 * through getopt_long's globals, so two parses must not run at the same time.
 */
#include "names/command_line.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "common/os_error.h"
#include "graph_input/posix_file.h"

namespace loopfinder::names {

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be private to this file.
const std::string_view kUsage =
    "Usage: loopfinder-names data GRAPH [GRAPH_OPTIONS] [--chain CHAIN_FILE|nodes]\n"
    "                             [--folder FOLDER] [--force]\n"
    "       loopfinder-names groups GRAPH [GRAPH_OPTIONS]\n"
    "       loopfinder-names loops [--names NAMES_FILE] [--data DATA_FILE] [--distinct [--count]]\n"
    "                              [--format text|csv|json|dot] [--output FILE] [RUN_OUTPUT]\n"
    "       loopfinder-names --help | --version\n"
    "GRAPH:  an edge list (a -> b, one edge a line), DOT (.dot, .gv), CSV (.csv), TSV (.tsv)\n"
    "        or GraphML (.graphml), by its extension; - for standard input. GRAPH_OPTIONS:\n"
    "        --format edges|dot|csv|tsv|graphml   the format, whatever the extension\n"
    "        --label[=KEY]   names from DOT's label attribute or GraphML's data KEY (label)\n"
    "        --from COLUMN --to COLUMN   CSV/TSV columns by header name or number from 1\n"
    "        --no-header     CSV/TSV without a header row\n"
    "data:   writes FOLDER/Data.txt (default: the current folder) for loopfinder, and\n"
    "        FOLDER/names.txt; the chain goes through the graph's shortest cycles, or is\n"
    "        CHAIN_FILE's names, or every node in order of first appearance (nodes); a\n"
    "        Data.txt that loopfinder-names did not write is replaced only with --force\n"
    "groups: prints the strongly connected groups of GRAPH, largest first, one a line\n"
    "loops:  prints the loops of loopfinder's standard output (RUN_OUTPUT, default standard\n"
    "        input) with the names of NAMES_FILE (default names.txt), once each checked to be\n"
    "        a cycle of DATA_FILE (default: the Data.txt beside NAMES_FILE), its pair;\n"
    "        --distinct lists each cycle once, --count adds how often the run listed it\n";

int usageError(std::string_view message) {
    std::cerr << "loopfinder-names: " << message << "\n" << kUsage;
    return kUsageError;
}

ParsedArguments parseArguments(int argc, char** argv, std::span<const CommandOption> options) {
    std::vector<option> long_options;
    for (const CommandOption& command_option : options) {
        const int has_arg = !command_option.takes_value     ? no_argument
                            : command_option.value_optional ? optional_argument
                                                            : required_argument;
        // With a null flag and a val of 0, getopt_long returns 0 for a matched option, so `found`
        // cannot tell options apart. `index` does, and it fits `options` because both tables keep
        // the same order.
        long_options.push_back({command_option.name, has_arg, nullptr, 0});
    }
    long_options.push_back({nullptr, 0, nullptr, 0});
    ParsedArguments parsed;
    // getopt_long keeps its place in globals: a new parse starts it again, and its own messages
    // give way to ours, which name the command.
    optind = 0;
    opterr = 0;
    const std::string command = argv[0];
    while (true) {
        // getopt_long writes this when it matches a long option, so -1 afterwards means that none
        // matched.
        int index = -1;
        // The option string names no short options; its leading colon makes a missing value come
        // back as ':' rather than '?', which keeps the two messages apart.
        const int found = getopt_long(argc, argv, ":", long_options.data(), &index);
        if (found == -1) {
            break;
        }
        const std::string argument = argv[optind - 1];
        if (found == ':') {
            parsed.status = usageError(argument + " needs a value");
            return parsed;
        }
        if (found == '?' || index < 0) {
            parsed.status = usageError("unknown option " + argument + " for " + command);
            return parsed;
        }
        FoundOption option;
        option.name = options[static_cast<std::size_t>(index)].name;
        // Tells "--label=" from "--label": both leave the value empty, but the first has a
        // non-null optarg.
        option.has_value = optarg != nullptr;
        if (optarg != nullptr) {
            option.value = optarg;
        }
        parsed.options.push_back(std::move(option));
    }
    // By default getopt_long moves operands behind the options in argv as it goes, so for "data
    // g.csv --force" this starts at g.csv, now the last word.
    for (int k = optind; k < argc; ++k) {
        parsed.operands.emplace_back(argv[k]);
    }
    return parsed;
}

void reportOsError(std::string_view what, int error) {
    std::cerr << "loopfinder-names: " << what << ": " << describeOsError(error) << "\n";
}

namespace {

// The room a read starts with when the size is not known beforehand (a pipe).
constexpr std::size_t kFirstRoom = 64 * 1024;

// All that `fd` holds, into one buffer of the file's size (with a byte more, where the end
// shows), grown only for a pipe or a file that grows while it is read; its errno otherwise.
int readWhole(int fd, std::size_t size, Input& input) {
    // A file of 10 bytes gets room for 11: once 10 are read, the next read still has a byte to
    // fill and returns 0, the end. With room for 10, the full buffer would be doubled just to find
    // that out.
    std::size_t room = size > 0 ? size + 1 : kFirstRoom;
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(room);
    adviseHugePages(bytes.get(), room);
    std::size_t used = 0;
    while (true) {
        // Growing comes before reading, so that a read is never asked for 0 bytes: its result of 0
        // would pass for the end and cut the text short.
        if (used == room) {
            std::unique_ptr<char[]> more = std::make_unique_for_overwrite<char[]>(2 * room);
            std::memcpy(more.get(), bytes.get(), used);
            bytes = std::move(more);
            room *= 2;
        }
        const ssize_t got = readRetrying(fd, bytes.get() + used, room - used);
        if (got < 0) {
            return errno;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    input.bytes = std::move(bytes);
    // The view points into the heap array, not into the Input itself, so it stays valid when the
    // Input is moved, for as long as the array lives.
    input.text = std::string_view(input.bytes.get(), used);
    return 0;
}

std::optional<FileIdentity> identityOf(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    FileIdentity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
}

}  // namespace

std::optional<Input> readInput(const std::string& path) {
    Input input;
    int error = 0;
    if (path == "-") {
        input.display_name = "<stdin>";
        struct stat info {};
        const bool known = ::fstat(STDIN_FILENO, &info) == 0;
        // The size is only a first guess for the buffer: standard input may be a file already read
        // in part, and readWhole goes by what its reads return.
        const std::size_t size =
            known && S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
        if (known) {
            input.identity = identityOf(info);
        }
        error = readWhole(STDIN_FILENO, size, input);
    } else {
        input.display_name = path;
        std::size_t size = 0;
        const std::optional<FileDescriptor> file = openForReading(path, size, error);
        if (file) {
            struct stat info {};
            if (::fstat(file->get(), &info) == 0) {
                input.identity = identityOf(info);
            }
            error = readWhole(file->get(), size, input);
        }
    }
    if (error != 0) {
        reportOsError(input.display_name, error);
        return std::nullopt;
    }
    return input;
}

// stat follows symbolic links, so a link and its target give the same identity. Unlike identityOf,
// this takes directories and devices too, and any failure of stat, not just a missing file, gives
// nothing.
std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    FileIdentity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
}

bool reportErrors(std::string_view file_name, const std::vector<SourceError>& errors) {
    for (const SourceError& error : errors) {
        std::cerr << errorText(file_name, error) << "\n";
    }
    return errors.empty();
}

}  // namespace loopfinder::names
