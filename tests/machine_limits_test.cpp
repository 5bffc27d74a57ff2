// What the machine can refuse a run: memory, file size, room on standard error, and a terminal
// that takes a few kilobytes at a time. Each ends in the usual diagnostic or in whole lines,
// never in a silent death.

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "program_runner.h"

namespace loopfinder::testing {
namespace {

const std::string kHint = "note: set LOOPFINDER_BACKTRACE=1 to display a backtrace";

// The three lines of a fatal stop raised in `file` with `message`.
void expectFatalStop(const RunResult& run, const std::string& file, const std::string& message) {
    EXPECT_EQ(run.exit_status, 101) << "killed by " << run.killed_by;
    const std::vector<std::string> lines = linesOf(run.stderr_text);
    ASSERT_EQ(lines.size(), 3u) << run.stderr_text;
    const std::regex stop_line("thread 'main' stopped at " + file + ":[0-9]+:[0-9]+:");
    EXPECT_TRUE(std::regex_match(lines[0], stop_line)) << lines[0];
    EXPECT_EQ(lines[1], message);
    EXPECT_EQ(lines[2], kHint);
}

void writeTestFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// 100,000 nodes with eight neighbours each: a few megabytes of data, tens of megabytes of
// memory to read and draw it.
std::string wideData() {
    std::string data;
    const int size = 100000;
    for (int id = 0; id < size; ++id) {
        data += std::to_string(id) + ':';
        for (int k = 1; k <= 8; ++k) {
            data += std::to_string((id * 7919 + k * 104729) % size) + (k < 8 ? "," : "\n");
        }
    }
    return data + "0,1,2,3,4,5,6,7,8,9\n";
}

TEST(MachineLimits, AnAddressSpaceLimitEndsInTheFatalStopWithWholeLines) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space at start-up";
#endif
#ifdef LOOPFINDER_PROGRAM_LAUNCHER
    GTEST_SKIP() << "the emulator keeps an address-space limit set by its guest from itself, and "
                    "its own code buffer alone is larger than these limits";
#endif
    const std::string data = wideData();
    int stopped = 0;
    for (const rlim_t mebibytes : {24, 32, 40, 48, 64, 80, 96, 128}) {
        SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
        const RunResult run = runProgram(
            {.data_file = data, .stdout_path = {}, .address_space_limit = mebibytes << 20});
        ASSERT_EQ(run.killed_by, 0) << run.stderr_text;
        if (run.exit_status == 0) {
            continue;
        }
        ++stopped;
        expectFatalStop(run, "src/main/run.cpp",
                        "out of memory: the system refused an allocation under an address-space "
                        "limit of " +
                            std::to_string(mebibytes) + " MiB (ulimit -v)");
        ASSERT_FALSE(run.stdout_text.empty());
        EXPECT_EQ(run.stdout_text.back(), '\n');
    }
    EXPECT_GE(stopped, 1) << "no limit was tight enough to test anything";
}

// The text without the line of the search time, which differs from run to run.
std::string withoutSearchTime(const std::string& text) {
    const std::size_t line = text.rfind("Algorithm took");
    return line == std::string::npos ? text : text.substr(0, line);
}

// Under a limit that leaves too little for the node list's room to be reserved (four bytes for
// each of the file's ten million, more than half of the limit), the list grows as it is read,
// moving its pages, and the run is the one without a limit, picture and all.
TEST(MachineLimits, AListWithoutItsRoomGrowsUnderALimitToTheWholeRun) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space at start-up";
#endif
#ifdef LOOPFINDER_PROGRAM_LAUNCHER
    GTEST_SKIP() << "the emulator keeps an address-space limit set by its guest from itself";
#endif
    std::string data;
    const std::int64_t size = 400000;
    for (std::int64_t id = 0; id < size; ++id) {
        data += std::to_string(id) + ':' + std::to_string((id * 7919 + 104729) % size) + ',' +
                std::to_string((id * 31 + 7) % size) + ',' + std::to_string((id + 1) % size) + '\n';
    }
    data += "0,1,2,3\n";
    constexpr rlim_t kLimit = rlim_t{64} << 20;
    ASSERT_GT(4 * data.size(), kLimit / 2);
    const RunResult free_run = runProgram({.data_file = data});
    ASSERT_EQ(free_run.exit_status, 0) << free_run.stderr_text;
    const RunResult limited = runProgram({.data_file = data, .address_space_limit = kLimit});
    ASSERT_EQ(limited.exit_status, 0) << limited.stderr_text;
    EXPECT_EQ(withoutSearchTime(limited.stdout_text), withoutSearchTime(free_run.stdout_text));
    EXPECT_TRUE(readFile(limited.directory + "/graph.png") ==
                readFile(free_run.directory + "/graph.png"));
}

TEST(MachineLimits, AFileSizeLimitOnThePictureStopsTheDrawingAndKeepsThePreviousPicture) {
    const RunResult run = runProgram({.data_file = "1:2\n2:1\n1,2,1\n",
                                      .existing_graph_png = "the previous picture",
                                      .stdout_path = "/dev/null",
                                      .file_size_limit = 4096});
    expectFatalStop(run, "src/main/run.cpp",
                    "Failed to draw graph: cannot write graph.png: File too large (os error 27)");
    EXPECT_TRUE(readFile(run.directory + "/graph.png") == "the previous picture");
}

// The kernel would take the part of the buffer that fits; the line it cuts is held back.
TEST(MachineLimits, AFileSizeLimitOnStandardOutputLeavesWholeLines) {
    const RunResult run = runProgram({.data_file = ringData(20), .file_size_limit = 300});
    expectFatalStop(run, "src/common/console_output.cpp",
                    "failed printing to stdout: File too large (os error 27)");
    ASSERT_FALSE(run.stdout_text.empty());
    EXPECT_LE(run.stdout_text.size(), 300u);
    EXPECT_EQ(run.stdout_text.back(), '\n');
}

// Root may write any file, so only another user meets the refusal.
TEST(MachineLimits, AReadOnlyPictureIsNotReplaced) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write a read-only file";
    }
    auto folder = std::make_shared<ScratchDirectory>("read-only-picture");
    writeTestFile(folder->file("graph.png"), "the previous picture");
    ASSERT_EQ(::chmod(folder->file("graph.png").c_str(), 0444), 0);
    const RunResult run = runProgram({.directory = folder, .data_file = "1:2\n2:1\n1,2,1\n"});
    expectFatalStop(
        run, "src/main/run.cpp",
        "Failed to draw graph: cannot create graph.png: Permission denied (os error 13)");
    EXPECT_TRUE(readFile(folder->file("graph.png")) == "the previous picture");
}

// A small file system, full before the picture is written out, or without an inode for its
// temporary file: the previous picture stays as it was. Mounting needs root.
TEST(MachineLimits, AFullFileSystemKeepsThePreviousPicture) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    // The root folder, Data.txt, graph.png and the file that catches standard error take four
    // inodes.
    for (const char* options : {"size=40k", "size=1m,nr_inodes=4"}) {
        SCOPED_TRACE(options);
        auto folder = std::make_shared<ScratchDirectory>("full-disk");
        ASSERT_EQ(::mount("tmpfs", folder->path().c_str(), "tmpfs", 0, options), 0)
            << std::strerror(errno);
        const RunResult run = runProgram(
            {.directory = folder,
             .data_file = readFile(std::string(LOOPFINDER_SOURCE_DIR) + "/examples/Data.txt"),
             .existing_graph_png = "the previous picture",
             .stdout_path = "/dev/null"});
        const std::string picture = readFile(folder->file("graph.png"));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder->path())) {
            names.push_back(entry.path().filename().string());
        }
        ASSERT_EQ(::umount(folder->path().c_str()), 0) << std::strerror(errno);
        EXPECT_EQ(run.exit_status, 101) << run.stderr_text;
        EXPECT_NE(run.stderr_text.find("No space left on device (os error 28)"), std::string::npos)
            << run.stderr_text;
        EXPECT_TRUE(picture == "the previous picture") << picture.size() << " bytes";
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Data.txt", "graph.png"}));
    }
}

TEST(MachineLimits, AFullNonBlockingStandardErrorStillGetsTheDiagnostic) {
    const RunResult run =
        runProgram({.data_file = "1:x\n", .stderr_to_full_nonblocking_pipe = true});
    EXPECT_EQ(run.exit_status, 101);
    const std::vector<std::string> lines = linesOf(run.stderr_text);
    ASSERT_EQ(lines.size(), 4u) << run.stderr_text;
    EXPECT_EQ(lines[2], kHint);
}

// Reads what the program writes to the terminal until it closes; SIGINT goes once `interrupt_at`
// bytes have come.
std::string readTerminal(int terminal, pid_t program, std::size_t interrupt_at) {
    std::string text;
    char chunk[65536];
    bool interrupted = false;
    for (;;) {
        const ssize_t got = ::read(terminal, chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the program has closed its side
        }
        if (!interrupted && text.size() >= interrupt_at) {
            ::kill(program, SIGINT);
            interrupted = true;
        }
    }
    return text;
}

// A ring of 250 nodes whose ids have 19 digits: the first candidates' trace lines grow to 5 KB,
// more than a terminal is written in at a time, from about 420 KB of output on.
std::string ringOfLongIds() {
    const int size = 250;
    const auto id = [](int i) { return std::to_string(1000000000000000000 + i); };
    std::string data;
    std::string chain;
    for (int i = 0; i < size; ++i) {
        data += id(i) + ":" + id((i + 1) % size) + "\n";
        chain += (i > 0 ? "," : "") + id(i);
    }
    return data + chain + "\n";
}

// However the interruption falls among long lines, the terminal shows whole lines.
TEST(MachineLimits, ATerminalGetsWholeLinesHoweverLong) {
    const RunResult reference = runProgram({.data_file = ringOfLongIds()});
    ASSERT_EQ(reference.exit_status, 0);
    const std::string& complete = reference.stdout_text;
    std::vector<std::string> command = programCommand();
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    for (const std::size_t interrupt_at : {430000u, 512345u, 600077u}) {
        SCOPED_TRACE("interrupted after " + std::to_string(interrupt_at) + " bytes");
        int terminal = -1;
        termios raw{};
        ::cfmakeraw(&raw);  // no line feed becomes a carriage return and a line feed
        const pid_t child = ::forkpty(&terminal, nullptr, &raw, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The run folder comes from a finished run; it outlives this test's use of it.
            if (::chdir(reference.directory.c_str()) != 0) {
                ::_exit(126);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        const std::string shown = readTerminal(terminal, child, interrupt_at);
        ::close(terminal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        ASSERT_GE(shown.size(), interrupt_at);
        ASSERT_LT(shown.size(), complete.size());
        EXPECT_EQ(shown.back(), '\n') << "torn line after byte " << shown.rfind('\n');
        EXPECT_TRUE(complete.compare(0, shown.size(), shown) == 0) << "not a prefix of the run";
    }
}

}  // namespace
}  // namespace loopfinder::testing
