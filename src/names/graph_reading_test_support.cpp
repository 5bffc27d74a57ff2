/*
 * Turns graphs, error lists, fixture files and command output into text or lines that a test can
 * compare whole. A fixture that does not open or a command that fails is recorded as a test
 * failure without ending the test, and the helper still returns what it has.
 */
#include "names/graph_reading_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace loopfinder::names {

std::vector<std::string> edgeLines(const NamedGraph& graph) {
    std::vector<std::string> lines;
    // Ids start at 1, so the node count is itself the last id.
    for (std::uint64_t id = 1; id <= nodeCount(graph); ++id) {
        for (const std::uint64_t to : successorsOf(graph, id)) {
            lines.push_back(std::string(nameOf(graph, id)) + " -> " +
                            std::string(nameOf(graph, to)));
        }
    }
    // Sorting by text makes the result independent of the order in which the nodes were numbered.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> nodeNames(const NamedGraph& graph) {
    std::vector<std::string> names;
    for (std::uint64_t id = 1; id <= nodeCount(graph); ++id) {
        names.emplace_back(nameOf(graph, id));
    }
    return names;
}

std::string errorLines(const std::vector<SourceError>& errors) {
    std::string lines;
    for (const SourceError& error : errors) {
        lines += errorText("f", error) + "\n";
    }
    return lines;
}

std::string fixturePath(std::string_view name) {
    return std::string(LOOPFINDER_NAMES_TESTDATA) + "/" + std::string(name);
}

std::string fixtureText(std::string_view name) {
    std::ifstream file(fixturePath(name), std::ios::binary);
    EXPECT_TRUE(file) << "no fixture " << fixturePath(name);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> commandLines(const std::string& command) {
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return lines;
    }
    std::string output;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    // Called once the output has been read to its end; closing earlier could cut off a command
    // that is still writing.
    const int status = pclose(pipe);
    // The exit status means something only after a normal exit, so WIFEXITED is asked first and a
    // command killed by a signal fails there.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << command << " failed (status " << status << ")";
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t feed = output.find('\n', start);
        // The last line may lack its line feed: "a\nb" and "a\nb\n" both give a and b, as `start`
        // reaches or passes the size after b.
        const std::size_t end = feed == std::string::npos ? output.size() : feed;
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            // A shell has no escape inside single quotes, so the quoting is closed, an escaped
            // quote is written and the quoting is opened again: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace loopfinder::names
