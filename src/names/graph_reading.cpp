#include "names/graph_reading.h"

#include <iostream>

#include "names/edge_list.h"

namespace loopfinder::names {

const std::span<const CommandOption> kGraphOptions = {};

bool takeGraphOption(const FoundOption&, GraphSource&) {
    return false;
}

std::optional<ReadGraph> readGraph(const GraphSource& source,
                                   const std::function<bool(const Input&)>& before_reading) {
    std::optional<ReadGraph> read(std::in_place);
    {
        // The text, once read, gives its memory back to what comes next.
        const std::optional<Input> input = readInput(source.path);
        if (!input || (before_reading && !before_reading(*input))) {
            return std::nullopt;
        }
        read->display_name = input->display_name;
        if (!reportErrors(read->display_name, readEdgeListGraph(input->text, read->graph))) {
            return std::nullopt;
        }
    }
    if (edgeTally(read->graph).edges == 0) {
        std::cerr << "loopfinder-names: " << read->display_name << ": no edges\n";
        return std::nullopt;
    }
    return read;
}

}  // namespace loopfinder::names
