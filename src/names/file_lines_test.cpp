/*
 * Writes small texts to scratch files and checks the lines that forEachFileLine hands over.
 * linesOf collects them for a given piece size, checking their numbers and the result 0 on the
 * way. The other tests call the reader directly, for a taker that stops early and for paths that
 * cannot be read.
 */
#include "names/file_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/fd_write.h"

namespace loopfinder::names {
namespace {

// A scratch file holding `text`, removed when the test ends.
struct ScratchFile {
    std::string path;
    explicit ScratchFile(const std::string& text) {
        // An array rather than a literal, because mkstemp writes the name it chose over the X's;
        // the path is copied from it afterwards.
        char name[] = "/tmp/file_lines_test.XXXXXX";
        const int fd = ::mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(writeAll(fd, text.data(), text.size()), 0);
        ::close(fd);
        path = name;
    }
    ~ScratchFile() { ::unlink(path.c_str()); }
};

std::vector<std::string> linesOf(const std::string& text, std::size_t piece_size) {
    const ScratchFile file(text);
    std::vector<std::string> lines;
    EXPECT_EQ(forEachFileLine(
                  file.path,
                  [&](std::string_view line, std::size_t number) {
                      // Checked before the line is added, so the first line must have number 1.
                      EXPECT_EQ(number, lines.size() + 1);
                      // Copied into a string, as the view points into the text being read.
                      lines.emplace_back(line);
                      return true;
                  },
                  piece_size),
              0);
    return lines;
}

// The lines are those of the text however it comes in: pieces of one byte, a few bytes, or
// more than the whole text; lines longer than a piece; empty lines anywhere.
TEST(FileLines, EachLineOnceWhateverThePieces) {
    const std::string long_line(1000, 'x');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A final line feed ends the last line and starts no new one, so "a\nb\n" and "a\nb" give the
    // same two lines. A carriage return stays part of its line.
    const std::vector<Case> cases = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"\n\na\n\n", {"", "", "a", ""}},
        {"a\r\n" + long_line + "\n\nz", {"a\r", long_line, "", "z"}},
    };
    for (const Case& c : cases) {
        // The line of 1000 characters spans many pieces at the first three sizes; at 65536 each
        // text fits in one piece.
        for (const std::size_t piece : {1, 3, 64, 1 << 16}) {
            EXPECT_EQ(linesOf(c.text, piece), c.lines) << c.text.substr(0, 20) << " in " << piece;
        }
    }
}

TEST(FileLines, TheTakerStopsTheReading) {
    const ScratchFile file("a\nb\nc\n");
    std::vector<std::string> lines;
    // Stopping is no error, so the result is still 0. The line that made the taker stop has been
    // handed over; c has not.
    EXPECT_EQ(forEachFileLine(file.path,
                              [&](std::string_view line, std::size_t) {
                                  lines.emplace_back(line);
                                  return line != "b";
                              }),
              0);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

TEST(FileLines, AFileThatCannotBeReadGivesItsErrno) {
    // Returns true to go on reading, so the results below come from the file and not from the
    // taker.
    const auto never = [](std::string_view, std::size_t) { return true; };
    EXPECT_EQ(forEachFileLine("/nonexistent/run.txt", never), ENOENT);
    EXPECT_EQ(forEachFileLine("/tmp", never), EISDIR);
}

}  // namespace
}  // namespace loopfinder::names
