#include "names/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

namespace loopfinder::names {

const std::string_view kUsage =
    "Usage: loopfinder-names data EDGE_LIST [--chain CHAIN_FILE] [--folder FOLDER]\n"
    "       loopfinder-names loops [--names NAMES_FILE] [--data DATA_FILE] [--distinct [--count]]\n"
    "                              [--format text|csv|json|dot] [--output FILE] [RUN_OUTPUT]\n"
    "data:  writes FOLDER/Data.txt (default: the current folder) for loopfinder, and\n"
    "       FOLDER/names.txt, from an edge list of named nodes (- for standard input);\n"
    "       the chain is CHAIN_FILE's names, else every name in order of first appearance\n"
    "loops: prints the loops of loopfinder's standard output (RUN_OUTPUT, default standard\n"
    "       input) with the names of NAMES_FILE (default names.txt), once each checked to be\n"
    "       a cycle of DATA_FILE (default: the Data.txt beside NAMES_FILE), its pair;\n"
    "       --distinct lists each cycle once, --count adds how often the run listed it\n";

int usageError(std::string_view message) {
    std::cerr << "loopfinder-names: " << message << "\n" << kUsage;
    return kUsageError;
}

ParsedArguments parseArguments(int argc, char** argv, std::span<const CommandOption> options) {
    std::vector<option> long_options;
    for (const CommandOption& command_option : options) {
        long_options.push_back({command_option.name,
                                command_option.takes_value ? required_argument : no_argument,
                                nullptr, 0});
    }
    long_options.push_back({nullptr, 0, nullptr, 0});
    ParsedArguments parsed;
    // getopt_long keeps its place in globals: a new parse starts it again, and its own messages
    // give way to ours, which name the command.
    optind = 0;
    opterr = 0;
    const std::string command = argv[0];
    while (true) {
        int index = -1;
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
        parsed.options.push_back(
            {options[static_cast<std::size_t>(index)].name, optarg != nullptr ? optarg : ""});
    }
    for (int k = optind; k < argc; ++k) {
        parsed.operands.emplace_back(argv[k]);
    }
    return parsed;
}

std::optional<Input> readInput(const std::string& path) {
    Input input;
    if (path == "-") {
        input.display_name = "<stdin>";
        input.text.assign(std::istreambuf_iterator<char>(std::cin), {});
        return input;
    }
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        std::cerr << "loopfinder-names: " << path << ": " << std::strerror(EISDIR) << "\n";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (file) {
        input.text.assign(std::istreambuf_iterator<char>(file), {});
        if (!file.bad()) {
            input.display_name = path;
            return input;
        }
    }
    std::cerr << "loopfinder-names: " << path << ": " << std::strerror(errno) << "\n";
    return std::nullopt;
}

bool reportErrors(std::string_view file_name, const std::vector<SourceError>& errors) {
    for (const SourceError& error : errors) {
        std::cerr << errorText(file_name, error) << "\n";
    }
    return errors.empty();
}

}  // namespace loopfinder::names
