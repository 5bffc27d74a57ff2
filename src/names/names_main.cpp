// loopfinder-names: carries a graph whose nodes have names to loopfinder, which reads numbers,
// and its loops back to names. See doc/loopfinder-names.1.

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string_view>

#include "names/command_line.h"
#include "names/commands.h"

int main(int argc, char** argv) {
    using namespace loopfinder::names;
    if (argc < 2) {
        return usageError("which command: data or loops?");
    }
    const std::string_view command = argv[1];
    int status = 0;
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
    } else if (command == "data") {
        status = runDataCommand(argc - 1, argv + 1);
    } else if (command == "loops") {
        status = runLoopsCommand(argc - 1, argv + 1);
    } else {
        return usageError("unknown command " + std::string(command));
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "loopfinder-names: standard output: " << std::strerror(errno) << "\n";
        return kInputError;
    }
    return status;
}
