#pragma once

// The commands of loopfinder-names, each given its own arguments (argv[0] is the command's
// name) and giving the process's exit status.

namespace loopfinder::names {

int runDataCommand(int argc, char** argv);
int runGroupsCommand(int argc, char** argv);
int runLoopsCommand(int argc, char** argv);

}  // namespace loopfinder::names
