/*
 * Takes a graph from command-line options to a filled NamedGraph in three steps: takeGraphOption
 * notes the options in a GraphSource, settleGraphFormat fixes the format and checks the options
 * against it, and readGraph reads and parses the file. The check has to wait until the path and
 * all the options are known, so the first step just records that a label or column option was
 * given.
 */
#include "names/graph_reading.h"

#include <iostream>

#include "names/edge_list.h"

namespace loopfinder::names {
namespace {

constexpr CommandOption kOptions[] = {
    {"format", true}, {"label", true, true}, {"from", true}, {"to", true}, {"no-header", false}};

// The attribute (DOT) or data key (GraphML) that --label without a key takes.
constexpr std::string_view kDefaultLabel = "label";

}  // namespace

const std::span<const CommandOption> kGraphOptions = kOptions;

// True means that the option was one of these, even if its value was refused, so the caller must
// look at `status` as well. It is set only on a usage error and otherwise left as it was.
bool takeGraphOption(const FoundOption& option, GraphSource& source, std::optional<int>& status) {
    if (option.name == "format") {
        source.format = formatNamed(option.value);
        if (!source.format) {
            status = usageError("--format " + option.value +
                                ": the formats are edges, dot, csv, tsv and graphml");
        }
    } else if (option.name == "label") {
        source.label_given = true;
        // `has_value` tells --label from --label=. The first takes the default key; the second
        // leaves an empty key, which is refused because an empty label means that no label was
        // asked for.
        source.options.label = option.has_value ? option.value : std::string(kDefaultLabel);
        if (source.options.label.empty()) {
            status = usageError("--label= needs a key: --label alone takes \"label\"");
        }
    } else if (option.name == "from") {
        // The flag is needed because the text cannot show that the option was given: an empty
        // `from` also stands for the default column.
        source.columns_given = true;
        source.options.from = option.value;
    } else if (option.name == "to") {
        source.columns_given = true;
        source.options.to = option.value;
    } else if (option.name == "no-header") {
        source.columns_given = true;
        source.options.header = false;
    } else {
        return false;
    }
    return true;
}

// Run this after the last option is taken. A format from --format wins over the extension, so
// deps.txt with --format dot may have a --label, while deps.txt alone is an edge list and may not.
std::optional<int> settleGraphFormat(GraphSource& source) {
    if (!source.format) {
        source.format = formatOfPath(source.path);
    }
    const GraphFormat format = *source.format;
    const bool has_labels = format == GraphFormat::dot || format == GraphFormat::graphml;
    const bool has_columns = format == GraphFormat::csv || format == GraphFormat::tsv;
    const std::string read_as = " (read as " + std::string(formatWord(format)) + ")";
    if (source.label_given && !has_labels) {
        return usageError("--label is for DOT and GraphML files, not for " + source.path + read_as);
    }
    if (source.columns_given && !has_columns) {
        return usageError("--from, --to and --no-header are for CSV and TSV files, not for " +
                          source.path + read_as);
    }
    return std::nullopt;
}

std::optional<ReadGraph> readGraph(const GraphSource& source,
                                   const std::function<bool(const Input&)>& before_reading) {
    std::optional<ReadGraph> read(std::in_place);
    {
        // The text, once read, gives its memory back to what comes next.
        const std::optional<Input> input = readInput(source.path);
        // A missing input ends the read before the callback is called, and an empty callback
        // counts as consent.
        if (!input || (before_reading && !before_reading(*input))) {
            return std::nullopt;
        }
        // Copied out because `input` ends with this block, while the message below and the caller
        // still need the name.
        read->display_name = input->display_name;
        // The path is not looked at here: a source that has not been through settleGraphFormat and
        // has no --format is read as an edge list, whatever its extension.
        const GraphFormat format = source.format.value_or(GraphFormat::edges);
        const std::vector<SourceError> errors =
            format == GraphFormat::edges
                ? readEdgeListGraph(input->text, read->graph)
                : readGraphIn(format, input->text, source.options, read->graph);
        if (!reportErrors(read->display_name, errors)) {
            return std::nullopt;
        }
    }
    // A text can parse without errors and still hold no edge, such as a DOT graph of lone nodes;
    // it is refused here.
    if (edgeTally(read->graph).edges == 0) {
        std::cerr << "loopfinder-names: " << read->display_name << ": no edges\n";
        return std::nullopt;
    }
    return read;
}

}  // namespace loopfinder::names
