// loopfinder-names: carries a graph whose nodes have names to loopfinder, which reads numbers,
// and its loops back to names. See doc/loopfinder-names.1.

#include <cerrno>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string_view>

#include "common/os_error.h"
#include "names/command_line.h"
#include "names/commands.h"

namespace {

int runCommand(int argc, char** argv) {
    using namespace loopfinder::names;
    if (argc < 2) {
        return usageError("which command: data, loops or groups?");
    }
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "loopfinder-names " LOOPFINDER_VERSION "\n";
        return 0;
    }
    if (command == "data") {
        return runDataCommand(argc - 1, argv + 1);
    }
    if (command == "loops") {
        return runLoopsCommand(argc - 1, argv + 1);
    }
    if (command == "groups") {
        return runGroupsCommand(argc - 1, argv + 1);
    }
    return usageError("unknown command " + std::string(command));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace loopfinder::names;
    int status = 0;
    // A graph too big for the memory ends with a message, not an abort, and writes nothing.
    try {
        status = runCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "loopfinder-names: out of memory\n";
        return kInputError;
    } catch (const std::length_error& error) {
        std::cerr << "loopfinder-names: too big: " << error.what() << "\n";
        return kInputError;
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "loopfinder-names: standard output: " << loopfinder::describeOsError(errno)
                  << "\n";
        return kInputError;
    }
    return status;
}
