/*
 * Tests the reader of graph data texts through its public entry points, from a file, a pipe, text
 * in memory and bytes handed over in pieces. One group feeds good texts, worked or generated from
 * a fixed seed, and compares the lists read with the expected ones. A second group shares one
 * table of bad texts, checked both as stops of the process and as failures returned by
 * readDataPieces. Stops end the process, so those tests run the parse in a child process and look
 * at its exit code and standard error.
 */
#include "graph_input/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_directory.h"
#include "support/whole_file_read.h"

namespace loopfinder {
namespace {

const std::string kWorkedExample =
    "Example graph\n"
    "1:2,3\n"
    "2:3,4\n"
    "\n"
    "3:1\n"
    "4:+1,002:extra\n"
    "9,9\n"
    "1,2,3,1,2,4,1\n";

// An ignored line long enough that every number before it can be loaded a word at a time.
const std::string kIgnoredTail = "\n" + std::string(24, '.');

class DataFileTest : public testing::Test {
  protected:
    // Binary mode keeps '\r' and bytes that are not UTF-8 as given. The stream is a temporary, so
    // it is flushed and closed before the path is returned and a test can open the file at once.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    const ScratchDirectory scratch_{"data_file_test"};
    // Initialised from scratch_, so it has to be declared after it: members are built in the order
    // of their declaration.
    const std::filesystem::path dir_ = scratch_.path();
};

// ---- reading the file ----

TEST_F(DataFileTest, ReturnsTheContentByteForByte) {
    // The byte-order mark is a literal of its own because a hex escape takes every hex digit after
    // it, and "\xbf1" would be one escape too large for a char. The text with a NUL needs its
    // length of 3, or the string would end at "a".
    const std::vector<std::string> contents = {
        "",
        kWorkedExample,
        "\xef\xbb\xbf"
        "1:2\r\n\r\n3,4",  // byte-order mark and CRLF are kept
        std::string("a\0b", 3),
        "caf\xc3\xa9 \xe2\x80\xa2 \xf0\x9f\x99\x82",
        std::string(3 << 20, '7') + "\xc2\xb5",  // large, with its only non-ASCII at the end
    };
    for (std::size_t k = 0; k < contents.size(); ++k) {
        const std::string path = writeFile("content" + std::to_string(k), contents[k]);
        EXPECT_EQ(readFileString(path), contents[k]) << "case " << k;
    }
}

TEST_F(DataFileTest, GivesNotOkForWhatCannotBeRead) {
    // In the "latin1" case two good lines come before the bad byte, and they must be dropped too.
    // The bytes ED A0 80 would encode the surrogate U+D800, which UTF-8 forbids. For the path with
    // a NUL, the file "x" does exist and holds a good chain line: an open that stopped at the NUL
    // would find it and give the chain {1, 2}.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"missing file", (dir_ / "absent.txt").string()},
        {"missing directory", (dir_ / "absent" / "Data.txt").string()},
        {"directory", dir_.string()},
        {"invalid UTF-8 at the end", writeFile("latin1", "1:2\n3,4\ncaf\xe9")},
        {"surrogate", writeFile("surrogate", "\xed\xa0\x80\n1:2")},
        {"read error", "/proc/self/mem"},  // opens, but offset 0 is never mapped
        {"embedded NUL in the path", writeFile("x", "1,2") + std::string(1, '\0') + "y"},
    };
    // Both readers must return normally here: readFileString with the text "not ok",
    // extractListData with empty lists rather than a stop.
    for (const auto& [name, path] : cases) {
        EXPECT_EQ(readFileString(path), "not ok") << name;
        const auto [nodes, chain] = extractListData(path);
        EXPECT_TRUE(nodes.empty()) << name;
        EXPECT_TRUE(chain.empty()) << name;
    }
}

TEST_F(DataFileTest, GivesNotOkForAFileWithoutReadPermission) {
    // The effective user is the one whose rights an open is checked against, and root could read
    // the file whatever its mode.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    const std::string path = writeFile("locked", "1:2\n1,2\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_EQ(readFileString(path), "not ok");
}

TEST(ReadFileStringTest, ReadsAStreamWhoseSizeIsUnknown) {
    // Without this, a write to a pipe whose read end is closed would kill the whole test program.
    // Ignored, the signal turns into a failed write, which ends the writer's loop.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string content = std::string(200'000, '1') + "\n2,3\n";
    // The writer needs its own thread: one thread doing both would block in write once the pipe
    // was full, with nobody left to read. Closing the write end after the loop is what gives the
    // reader its end of file.
    std::thread writer([&] {
        // The pipe holds less than this, so the writer finishes only once the reader reads.
        std::size_t sent = 0;
        while (sent < content.size()) {
            // A write to a pipe may take only part of the bytes, so the loop goes on from what was
            // sent.
            const ssize_t n = ::write(fds[1], content.data() + sent, content.size() - sent);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    // Opening the descriptor by its /proc name lets a function that takes a path read from the
    // pipe.
    const std::string read = readFileString("/proc/self/fd/" + std::to_string(fds[0]));
    // Should the reader stop early, the writer then fails instead of blocking forever.
    ::close(fds[0]);
    writer.join();
    EXPECT_EQ(read, content);
}

// A text whose size cannot be known ahead (a pipe) gets no room reserved: its node list grows
// as it is read, moving its pages from small mappings to large ones, and ends as the list of
// the same text read with its room reserved.
TEST(ExtractListDataTest, ATextOfUnknownSizeGrowsItsListToTheSameNodes) {
    std::signal(SIGPIPE, SIG_IGN);
    std::string text;
    // Every node has three neighbours, for instance "10:70,3,11". The product stays below 2.8
    // million, well within an int, and the last node names 400000, an id without a node of its
    // own.
    for (int id = 0; id < 400'000; ++id) {
        text += std::to_string(id) + ':' + std::to_string(id * 7 % 400'000) + ',' +
                std::to_string(id / 3) + ',' + std::to_string(id + 1) + '\n';
    }
    text += "3,2,1\n";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::write(fds[1], text.data() + sent, text.size() - sent);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    const auto [nodes, chain] = extractListData("/proc/self/fd/" + std::to_string(fds[0]));
    ::close(fds[0]);
    // Joined before the assertions, since a failed ASSERT returns from the test and destroying a
    // thread that is still joinable ends the program.
    writer.join();
    const auto [reserved_nodes, reserved_chain] = extractListDataFromText(text);
    ASSERT_EQ(nodes.size(), 400'000u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print the contents of both long
    // lists.
    EXPECT_TRUE(nodes == reserved_nodes);
    EXPECT_EQ(chain, reserved_chain);
}

// ---- parsing ----

TEST_F(DataFileTest, ReadsTheWorkedExample) {
    const auto [nodes, chain] = extractListData(writeFile("Data.txt", kWorkedExample));
    // Node 4 shows three rules at once: "+1" reads as 1, "002" as 2, and ":extra" is dropped.
    const NodeList expected = {{1, {2, 3}}, {2, {3, 4}}, {3, {1}}, {4, {1, 2}}};
    EXPECT_EQ(nodes, expected);
    EXPECT_EQ(chain, (Chain{1, 2, 3, 1, 2, 4, 1}));
}

// A text that must parse without a stop, and the lists it gives.
struct ParseCase {
    std::string name;
    std::string text;
    NodeList nodes;
    Chain chain;
};

TEST(ExtractListDataTest, ClassifiesLinesAndKeepsWhatTheyHold) {
    // The largest id here, 18446744073709551615, is 2^64 - 1, the last value that fits; the stop
    // cases below hold the next one. The '\r' cases pass only because the '\r' falls on an ignored
    // line or after a second colon, where no number is read.
    const std::vector<ParseCase> cases = {
        {"empty text", "", {}, {}},
        {"only blank lines and titles", "\n\nGraph\n\r\n  \nno marks here\n", {}, {}},
        {"the unreadable stand-in", "not ok", {}, {}},
        {"no final line feed", "1:2\n3,4", {{1, {2}}}, {3, 4}},
        {"with final line feed", "1:2\n3,4\n", {{1, {2}}}, {3, 4}},
        {"CRLF line end escapes only at the end of the text", "title\r\n1,2", {}, {1, 2}},
        {"CR after a second colon is never read", "1:2:\r\n", {{1, {2}}}, {}},
        {"anything after a second colon", "1:2,3:9\n2:3:x:y,z\n", {{1, {2, 3}}, {2, {3}}}, {}},
        {"second colon at the very end", "5:6:7,8", {{5, {6}}}, {}},
        {"byte-order mark on an ignored line", "\xef\xbb\xbfGraph\n1:2", {{1, {2}}}, {}},
        {"non-ASCII in an ignored line", "caf\xc3\xa9\n1,2", {}, {1, 2}},
        {"the last chain line wins", "1,2\n5:6\n3,4,5\n", {{5, {6}}}, {3, 4, 5}},
        {"same id twice, both kept in order", "1:2\n1:3\n", {{1, {2}}, {1, {3}}}, {}},
        {"self and repeated neighbours kept", "7:7,7,8\n", {{7, {7, 7, 8}}}, {}},
        {"signs and leading zeros",
         "+0:007,+18446744073709551615\n00,+1\n",
         {{0, {7, 18446744073709551615u}}},
         {0, 1}},
        {"chain ids need no node", "1:2\n8,9\n", {{1, {2}}}, {8, 9}},
    };
    for (const ParseCase& c : cases) {
        // Short texts are read byte by byte; with an ignored line after them, the same lines
        // are read a word at a time.
        for (const std::string& after : {std::string(), kIgnoredTail}) {
            // The tail begins with a line feed, so it ends a last line that has none and otherwise
            // adds just a blank line. Either way the lists stay the same.
            SCOPED_TRACE(c.name + (after.empty() ? "" : ", ignored line after"));
            const auto [nodes, chain] = extractListDataFromText(c.text + after);
            EXPECT_EQ(nodes, c.nodes);
            EXPECT_EQ(chain, c.chain);
        }
    }
}

// Writes `value` in one of the many forms the reader accepts.
std::string writtenForm(NodeId value, std::mt19937_64& random) {
    // Half of the draws leave the number plain. For 42 the others give up to five leading zeros,
    // as in "00042", or a plus sign with up to two zeros, as in "+042".
    std::string text = std::to_string(value);
    switch (random() % 4) {
        case 0:
            text.insert(0, random() % 6, '0');
            break;
        case 1:
            text.insert(0, "+" + std::string(random() % 3, '0'));
            break;
        default:
            break;
    }
    return text;
}

NodeId randomId(std::mt19937_64& random) {
    // Every digit count from 1 to 20 occurs.
    const int digits = 1 + static_cast<int>(random() % 20);
    // Each division drops one digit from a full 64-bit value, so `digits` is the most it can keep.
    // With 3, seventeen divisions leave at most 184; with 1, nineteen leave 0 or 1.
    NodeId value = random();
    for (int k = digits; k < 20; ++k) {
        value /= 10;
    }
    return value;
}

TEST(ExtractListDataTest, ReadsGeneratedTextsAsTheyWereWritten) {
    // The fixed seed makes every run produce the same texts, so a failing round can be repeated.
    std::mt19937_64 random(20240601);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        NodeList nodes;
        Chain chain;
        const int lines = static_cast<int>(random() % 40);
        for (int line = 0; line < lines; ++line) {
            // Of eight kinds, one is an ignored line, one a chain line and six are node lines.
            const auto kind = random() % 8;
            if (kind == 0) {
                text += random() % 2 == 0 ? "" : "a title line without marks";
            } else if (kind == 1) {
                // At least two ids, because a line with a single id has no comma and would be
                // ignored. Assigning replaces the ids of an earlier chain line, just as the reader
                // must.
                chain.assign(2 + random() % 30, 0);
                for (std::size_t k = 0; k < chain.size(); ++k) {
                    chain[k] = randomId(random);
                    text += (k == 0 ? "" : ",") + writtenForm(chain[k], random);
                }
            } else {
                // Braces evaluate their parts from left to right, which fixes the order of the
                // random draws. There is at least one neighbour, since an empty list is a bad
                // number.
                Node node{randomId(random), std::vector<NodeId>(1 + random() % 16)};
                text += writtenForm(node.id, random) + ':';
                for (std::size_t k = 0; k < node.neighbors.size(); ++k) {
                    node.neighbors[k] = randomId(random);
                    text += (k == 0 ? "" : ",") + writtenForm(node.neighbors[k], random);
                }
                // The comma in this tail must not yield another neighbour.
                if (random() % 4 == 0) {
                    text += ":not read, at all";
                }
                nodes.push_back(node);
            }
            // Only the last line may lack its line feed.
            if (line + 1 < lines || random() % 2 == 0) {
                text += '\n';
            }
        }
        SCOPED_TRACE(text);
        const auto [read_nodes, read_chain] = extractListDataFromText(text);
        ASSERT_EQ(read_nodes, nodes);
        ASSERT_EQ(read_chain, chain);
        // A file's bytes arrive in pieces, cut anywhere, even inside a line or a number.
        const DataFileLists pieces = readDataPieces(text, 1 + random() % 200);
        ASSERT_FALSE(pieces.failure);
        ASSERT_EQ(pieces.nodes, nodes);
        ASSERT_EQ(pieces.chain, chain);
    }
}

TEST(ExtractListDataTest, LineParsersReadOneLine) {
    EXPECT_EQ(extractNodeFromData("12:3,4,5:6"), (Node{12, {3, 4, 5}}));
    EXPECT_EQ(extractPathFromData("1,+2,003"), (Chain{1, 2, 3}));
}

// ---- fatal stops ----

const std::string kEmpty = "Empty: empty text";
const std::string kInvalid = "InvalidDigit: invalid digit";
// The error texts serve as regular expressions, so the parentheses are escaped to stand for
// themselves.
const std::string kTooLarge = "PosOverflow: too large \\(positive overflow\\)";

// The kind of piece expected to fail. It is the key under which the last test groups the stop
// lines.
enum class Site { NodeId, Neighbour, ChainId };

struct StopCase {
    std::string name;
    std::string text;
    std::string error;  // regex of the error text
    Site site;
};

const std::vector<StopCase>& stopCases() {
    // Several cases pin the order of reading. ":" lacks both id and neighbours, and the id fails
    // first. In "1,2:3" the colon makes a node line, so its id is the piece "1,2". Twenty nines
    // before an "x" give the overflow, not the invalid digit. 18446744073709551616 is 2^64, one
    // more than an id can hold.
    static const std::vector<StopCase> cases = {
        {"node without neighbours", "1:", kEmpty, Site::Neighbour},
        {"node without id", ":5", kEmpty, Site::NodeId},
        {"lone colon", ":", kEmpty, Site::NodeId},
        {"two commas in a node line", "1:2,,3", kEmpty, Site::Neighbour},
        {"trailing comma in a node line", "1:2,3,", kEmpty, Site::Neighbour},
        {"two commas in a chain line", "1,,2", kEmpty, Site::ChainId},
        {"trailing comma in a chain line", "1,2,", kEmpty, Site::ChainId},
        {"lone comma", ",", kEmpty, Site::ChainId},
        {"space after a comma", "1:2, 3", kInvalid, Site::Neighbour},
        {"CRLF node line", "1:2\r\n", kInvalid, Site::Neighbour},
        {"CRLF chain line", "1,2\r\n3,4", kInvalid, Site::ChainId},
        {"byte-order mark on a node line",
         "\xef\xbb\xbf"
         "1:2",
         kInvalid, Site::NodeId},
        {"title with a colon", "Nodes: 1:2", kInvalid, Site::NodeId},
        {"title with a comma", "Graph, small\n1:2", kInvalid, Site::ChainId},
        {"comma before the first colon", "1,2:3", kInvalid, Site::NodeId},
        {"negative neighbour", "1:-2", kInvalid, Site::Neighbour},
        {"too large id", "18446744073709551616:1", kTooLarge, Site::NodeId},
        {"too large chain id", "1,18446744073709551616", kTooLarge, Site::ChainId},
        {"id is read before neighbours", "x:99999999999999999999", kInvalid, Site::NodeId},
        {"first bad neighbour decides", "1:99999999999999999999,x", kTooLarge, Site::Neighbour},
        {"first bad line decides", "1:2\n1:x\n3:\n", kInvalid, Site::Neighbour},
        {"replaced chain is still read", "1,x\n1,2\n", kInvalid, Site::ChainId},
        {"bad number after good lines", kWorkedExample + "4:\n", kEmpty, Site::Neighbour},
    };
    return cases;
}

TEST(ExtractListDataDeathTest, BadNumberStopsWithItsErrorKind) {
    for (const StopCase& c : stopCases()) {
        for (const std::string& after : {std::string(), kIgnoredTail}) {
            SCOPED_TRACE(c.name + (after.empty() ? "" : ", ignored line after"));
            // The pattern is anchored at the start, so the stop line must be the first thing
            // written to standard error. The line and column in the source are left open here; the
            // last test compares them between cases.
            EXPECT_EXIT(extractListDataFromText(c.text + after), testing::ExitedWithCode(101),
                        "^thread 'main' stopped at src/graph_input/data_file\\.cpp:[0-9]+:[0-9]+:\n"
                        "expected a number, found an error: " +
                            c.error + "\n");
        }
    }
}

// However a file's bytes are cut into pieces, it reads as the whole text: the same lists, or
// the same first bad number, kept rather than stopped at; with a byte that is not UTF-8
// anywhere, nothing at all.
TEST(ReadDataPiecesTest, EveryCutReadsAsTheWholeText) {
    // Size 1 cuts between all bytes, the small sizes cut inside numbers and characters, and 4096
    // takes each text here in one piece.
    const std::vector<std::size_t> piece_sizes = {1, 2, 3, 7, 16, 4096};
    for (const std::size_t piece_size : piece_sizes) {
        SCOPED_TRACE(piece_size);
        const DataFileLists worked = readDataPieces(kWorkedExample, piece_size);
        EXPECT_EQ(worked.nodes, (NodeList{{1, {2, 3}}, {2, {3, 4}}, {3, {1}}, {4, {1, 2}}}));
        EXPECT_EQ(worked.chain, (Chain{1, 2, 3, 1, 2, 4, 1}));
        EXPECT_FALSE(worked.failure);
        // Characters of two, three and four bytes, cut anywhere.
        const DataFileLists wide =
            readDataPieces("caf\xc3\xa9 \xe2\x80\xa2 \xf0\x9f\x99\x82\n1:2\n", piece_size);
        EXPECT_EQ(wide.nodes, (NodeList{{1, {2}}}));
        // The first bad byte is placed by line and character, however the lines were cut.
        struct BadByte {
            std::string text;
            std::size_t line;
            std::size_t column;
        };
        for (const BadByte& b :
             {BadByte{kWorkedExample + "\xff", 9, 1}, BadByte{kWorkedExample + "\n\xc3", 10, 1},
              BadByte{"1:2\n\xc2\xb5 \xe2\x80\xa2 \xf0\x9f\x99\x82\x80\n", 2, 6}}) {
            const DataFileLists unreadable = readDataPieces(b.text, piece_size);
            EXPECT_TRUE(unreadable.nodes.empty() && unreadable.chain.empty());
            EXPECT_FALSE(unreadable.failure);
            // An ASSERT, because the lines below dereference the optional.
            ASSERT_TRUE(unreadable.unreadable);
            EXPECT_EQ(unreadable.unreadable->place.line, b.line);
            EXPECT_EQ(unreadable.unreadable->place.column, b.column);
        }
        for (const StopCase& c : stopCases()) {
            SCOPED_TRACE(c.name);
            const DataFileLists stopped = readDataPieces(c.text, piece_size);
            ASSERT_TRUE(stopped.failure);
            EXPECT_TRUE(std::regex_match(std::string(numberErrorText(stopped.failure->error)),
                                         std::regex(c.error)));
            // A piece size above the text's length hands it over whole, as the reference for the
            // cut readings. The failure is taken out of the temporary result; its view of the
            // piece was already cleared when it was placed, so it does not point into a buffer
            // that is gone.
            const NumberFailure whole = *readDataPieces(c.text, c.text.size() + 1).failure;
            // Each kind of piece is parsed from its own call site, so an equal source line means
            // the same kind of piece failed.
            EXPECT_EQ(stopped.failure->where.line(), whole.where.line());
            EXPECT_EQ(stopped.failure->place.line, whole.place.line);
            EXPECT_EQ(stopped.failure->place.column, whole.place.column);
            EXPECT_EQ(stopped.failure->description, whole.description);
            // Not UTF-8 after the bad number: the file cannot be read, which is no stop.
            EXPECT_FALSE(readDataPieces(c.text + "\n\x80", piece_size).failure);
        }
    }
}

TEST_F(DataFileTest, BadNumberInTheFileStops) {
    // The '\r' on the title line does no harm, but the one after "1:2,3" becomes part of the last
    // piece, and "3\r" is not a number.
    const std::string path = writeFile("Data.txt", "Example\r\n1:2,3\r\n3,1\r\n");
    EXPECT_EXIT(extractListData(path), testing::ExitedWithCode(101),
                "\nexpected a number, found an error: " + kInvalid + "\n");
}

// Runs the parse in a child process and returns the first line it wrote to standard error
// (the stop line), or a note on how the child ended instead.
std::string stopLineOf(const std::string& text) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return "no pipe";
    }
    // EXPECT_EXIT only matches what a child writes; forking by hand gives the text back, so that
    // stop lines of different cases can be compared.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        // Does not return when the number is bad. If it does return, _exit ends the child with 0,
        // before it could go on to run the rest of the tests, and the parent reports that.
        extractListDataFromText(text);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string written;
    char chunk[4096];
    ssize_t got = 0;
    // Reads to the end of file before waiting for the child, so the child cannot block on a full
    // pipe. The end comes only because the parent has closed its own copy of the write end.
    while ((got = ::read(fds[0], chunk, sizeof chunk)) > 0) {
        written.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 101) {
        return "child did not stop with 101";
    }
    return written.substr(0, written.find('\n'));
}

TEST(ExtractListDataDeathTest, StopLineTellsWhichKindOfPieceWasBad) {
    std::map<Site, std::set<std::string>> stop_lines;
    for (const StopCase& c : stopCases()) {
        const std::string line = stopLineOf(c.text);
        EXPECT_TRUE(line.starts_with("thread 'main' stopped at src/graph_input/data_file.cpp:"))
            << c.name << ": " << line;
        // A set keeps equal lines once, so its size is the number of different positions seen for
        // that kind.
        stop_lines[c.site].insert(line);
    }
    // All three kinds must be present, or begin() below would be dereferenced on an empty set.
    ASSERT_EQ(stop_lines.size(), 3u);
    for (const auto& [site, lines] : stop_lines) {
        EXPECT_EQ(lines.size(), 1u) << "one position per kind of piece";
    }
    // Compares all three pairs, so no two kinds of piece share a position.
    EXPECT_NE(*stop_lines[Site::NodeId].begin(), *stop_lines[Site::Neighbour].begin());
    EXPECT_NE(*stop_lines[Site::NodeId].begin(), *stop_lines[Site::ChainId].begin());
    EXPECT_NE(*stop_lines[Site::Neighbour].begin(), *stop_lines[Site::ChainId].begin());
}

}  // namespace
}  // namespace loopfinder
