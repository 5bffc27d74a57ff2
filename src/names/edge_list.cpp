#include "names/edge_list.h"

namespace loopfinder::names {
namespace {

SourceError errorAt(std::string_view line, std::size_t number, std::size_t at,
                    std::string message) {
    return {number, columnOf(line, at), std::move(message)};
}

}  // namespace

EdgeList readEdgeList(std::string_view text) {
    EdgeList list;
    forEachLine(text, list.errors,
                [&](std::string_view line, std::size_t number) -> std::optional<SourceError> {
                    std::size_t at = skipBlanks(line, 0);
                    if (atLineEnd(line, at)) {
                        return std::nullopt;
                    }
                    const NameRead from = readName(line, at);
                    if (!from.error.empty()) {
                        return errorAt(line, number, at, from.error);
                    }
                    at = skipBlanks(line, from.end);
                    const bool blank_between = at > from.end;
                    if (atArrow(line, at)) {
                        at = skipBlanks(line, at + 2);
                    } else if (at < line.size() && line[at] == ',') {
                        at = skipBlanks(line, at + 1);
                    } else if (!blank_between && !atLineEnd(line, at)) {
                        return errorAt(line, number, at,
                                       "expected \"->\", a comma or a blank after the name " +
                                           writtenName(from.name));
                    }
                    if (atLineEnd(line, at) || line[at] == ';') {
                        return errorAt(line, number, at,
                                       "expected a second name after " + writtenName(from.name) +
                                           ": an edge is two names");
                    }
                    const NameRead to = readName(line, at);
                    if (!to.error.empty()) {
                        return errorAt(line, number, at, to.error);
                    }
                    at = skipBlanks(line, to.end);
                    if (at < line.size() && line[at] == ';') {
                        at = skipBlanks(line, at + 1);
                    }
                    if (!atLineEnd(line, at)) {
                        return errorAt(line, number, at,
                                       "expected the end of the line after the edge " +
                                           writtenName(from.name) + " -> " + writtenName(to.name) +
                                           ": one edge per line");
                    }
                    list.edges.push_back({from.name, to.name, number});
                    return std::nullopt;
                });
    return list;
}

ChainNames readChainNames(std::string_view text) {
    ChainNames chain;
    forEachLine(text, chain.errors,
                [&](std::string_view line, std::size_t number) -> std::optional<SourceError> {
                    std::vector<NamedPlace> names;
                    for (std::size_t at = skipBlanks(line, 0); !atLineEnd(line, at);) {
                        const NameRead read = readName(line, at);
                        if (!read.error.empty()) {
                            return errorAt(line, number, at, read.error);
                        }
                        names.push_back({read.name, number, columnOf(line, at)});
                        at = skipBlanks(line, read.end);
                        if (atArrow(line, at)) {
                            at = skipBlanks(line, at + 2);
                        } else if (at < line.size() && line[at] == ',') {
                            at = skipBlanks(line, at + 1);
                        } else if (at == read.end && !atLineEnd(line, at)) {
                            return errorAt(line, number, at,
                                           "expected \"->\", a comma or a blank after the name " +
                                               writtenName(read.name));
                        }
                    }
                    chain.names.insert(chain.names.end(), names.begin(), names.end());
                    return std::nullopt;
                });
    return chain;
}

}  // namespace loopfinder::names
