// loopfinder-names groups: the strongly connected groups of a graph, largest first.

#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "names/command_line.h"
#include "names/commands.h"
#include "names/graph_reading.h"
#include "names/name_syntax.h"
#include "names/strong_groups.h"

namespace loopfinder::names {
namespace {

// The groups' sizes on standard error, largest first, groups alike counted together: "3 groups:
// 120 nodes with a cycle of three or more, 2 of 2 nodes with two-node cycles only".
void printSizes(const std::vector<StrongGroup>& groups) {
    // The report goes to standard error, so standard output holds nothing but the groups
    // themselves.
    std::cerr << "loopfinder-names: " << groups.size()
              << (groups.size() == 1 ? " group:" : " groups, largest first:");
    // Each pass prints one run of neighbours alike in size and in kind of cycle, so groups are
    // counted together only where the list has them side by side. Sizes 5, 2, 2 with the last two
    // alike give "5 nodes" for the run [0, 1), then "2 of 2 nodes" for [1, 3).
    for (std::size_t first = 0; first < groups.size();) {
        std::size_t alike = first + 1;
        while (alike < groups.size() && groups[alike].ids.size() == groups[first].ids.size() &&
               groups[alike].holds_long_cycle == groups[first].holds_long_cycle) {
            ++alike;
        }
        std::cerr << (first == 0 ? " " : ", ");
        if (alike - first > 1) {
            std::cerr << alike - first << " of ";
        }
        std::cerr << groups[first].ids.size() << " nodes "
                  << (groups[first].holds_long_cycle ? "with a cycle of three or more"
                                                     : "with two-node cycles only");
        first = alike;
    }
    std::cerr << "\n";
}

// Returns the exit status of the command. A graph without a cycle is a result and not a failure:
// it leaves standard output empty, says so on standard error and returns 0.
int printGroups(const GraphSource& source) {
    const std::optional<ReadGraph> read = readGraph(source);
    if (!read) {
        return kInputError;
    }
    const std::vector<StrongGroup> groups = strongGroups(read->graph);
    if (groups.empty()) {
        std::cerr << "loopfinder-names: no group: " << read->display_name << " holds no cycle\n";
        return 0;
    }
    std::string line;
    for (const StrongGroup& group : groups) {
        line.clear();
        for (const std::uint64_t id : group.ids) {
            // The line was cleared for this group, so the first name gets no space before it.
            line += line.empty() ? "" : " ";
            line += writtenName(nameOf(read->graph, id));
        }
        line += '\n';
        std::cout << line;
    }
    printSizes(groups);
    return 0;
}

}  // namespace

int runGroupsCommand(int argc, char** argv) {
    const std::vector<CommandOption> options(kGraphOptions.begin(), kGraphOptions.end());
    const ParsedArguments arguments = parseArguments(argc, argv, options);
    if (arguments.status) {
        return *arguments.status;
    }
    GraphSource source;
    std::optional<int> status;
    // The status is looked at after each option, so the first one that sets it ends the command
    // before later options are taken.
    for (const FoundOption& option : arguments.options) {
        takeGraphOption(option, source, status);
        if (status) {
            return *status;
        }
    }
    // This check has to come before operands[0] is read below.
    if (arguments.operands.size() != 1) {
        return usageError("groups takes one graph file");
    }
    // The source has its options and its path before its format is settled, and the graph is read
    // only if settling sets no status.
    source.path = arguments.operands[0];
    status = settleGraphFormat(source);
    return status ? *status : printGroups(source);
}

}  // namespace loopfinder::names
