#include "common/console_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "support/stdout_capture.h"

namespace loopfinder {
namespace {

std::string pattern(std::size_t size, char first) {
    std::string text(size, ' ');
    for (std::size_t k = 0; k < size; ++k) {
        text[k] = static_cast<char>(first + k % 23);
    }
    if (size > 0) {
        text.back() = '\n';
    }
    return text;
}

// Pieces smaller than, equal to and larger than the buffer, around its edges, come out whole
// and in order.
TEST(ConsoleOutput, KeepsEveryByteInOrderAcrossBufferBoundaries) {
    const std::vector<std::size_t> sizes = {0,       1,
                                            4095,    4096,
                                            4097,    (1 << 20) - 5,
                                            1 << 20, (1 << 20) + 7,
                                            3,       (3 << 20) + 1,
                                            17,      (1 << 20) - 17};
    std::string expected;
    const std::string printed = captureStdout([&] {
        char first = 'A';
        for (std::size_t size : sizes) {
            const std::string piece = pattern(size, first++);
            expected += piece;
            printStdout(piece);
        }
    });
    ASSERT_EQ(printed.size(), expected.size());
    EXPECT_TRUE(printed == expected);
}

// Standard output sent to an unnamed temporary file, which goes with the process.
class StdoutInFile {
  public:
    StdoutInFile() : file_(std::tmpfile()), saved_(::dup(STDOUT_FILENO)) {
        flushStdout();
        std::fflush(stdout);
        ::dup2(::fileno(file_), STDOUT_FILENO);
    }
    ~StdoutInFile() {
        flushStdout();
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        std::fclose(file_);
    }
    // What has reached the file so far.
    std::string written() const {
        struct stat status {};
        ::fstat(::fileno(file_), &status);
        std::string text(static_cast<std::size_t>(status.st_size), '\0');
        const ssize_t got = ::pread(::fileno(file_), text.data(), text.size(), 0);
        text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return text;
    }

  private:
    std::FILE* file_;
    int saved_;
};

// Whatever has been written at any moment is what was printed up to some line feed, except
// within a line longer than the whole buffer, which goes out as it comes.
TEST(ConsoleOutput, WritesOnlyWholeLinesExceptALineLongerThanTheBuffer) {
    StdoutInFile out;
    std::string printed;
    // Where the long line starts, and where it ends once it has.
    std::size_t long_line_from = std::string::npos;
    std::size_t long_line_to = std::string::npos;
    auto print = [&](const std::string& piece) {
        printStdout(piece);
        printed += piece;
        const std::string written = out.written();
        ASSERT_EQ(printed.compare(0, written.size(), written), 0);
        const bool inside_long_line =
            written.size() > long_line_from && written.size() < long_line_to;
        if (!written.empty() && !inside_long_line) {
            ASSERT_EQ(written.back(), '\n') << "after " << written.size() << " bytes";
        }
    };
    // Lines of many lengths, printed in pieces as the trace prints them, past several
    // buffers' worth.
    for (std::size_t line = 0; printed.size() < (5u << 20) / 2; ++line) {
        const std::string words = pattern(1 + line * 7919 % 3001, 'a');
        print("Testing Path: ");
        print(words.substr(0, words.size() - 1));
        print(line % 5 == 0 ? "\n\n" : "\n");
    }
    long_line_from = printed.size();
    for (int piece = 0; piece < 300; ++piece) {
        print(std::string(10007, static_cast<char>('a' + piece % 26)));
    }
    long_line_to = printed.size() + 1;
    print("\n");
    print("after\n");
    print("partial");
    flushStdout();
    EXPECT_TRUE(out.written() == printed);
}

TEST(ConsoleOutputDeathTest, AStopSignalWritesTheWholeLinesHeldAndEndsTheProcessByIt) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        StdoutInFile out;
        EXPECT_EXIT(
            {
                startConsole();
                printStdout("one\ntwo\nthr");
                std::raise(signal);
                std::_Exit(0);
            },
            testing::KilledBySignal(signal), "");
        EXPECT_EQ(out.written(), "one\ntwo\n") << "signal " << signal;
    }
}

// A first signal whose write waits on a reader that never reads does not hold the run: a
// second one ends it at once.
TEST(ConsoleOutputDeathTest, ASecondSignalEndsTheRunWhileTheFirstWaitsForItsReader) {
    EXPECT_EXIT(
        {
            // Were the run held for good, SIGALRM would end it and fail the test.
            ::alarm(10);
            int ends[2];
            if (::pipe(ends) != 0) {
                std::_Exit(2);
            }
            ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
            const char chunk[4096] = {};
            while (::write(ends[1], chunk, sizeof chunk) > 0) {
            }
            while (::write(ends[1], chunk, 1) > 0) {
            }
            ::fcntl(ends[1], F_SETFL, 0);
            ::dup2(ends[1], STDOUT_FILENO);
            const pid_t run = ::getpid();
            if (::fork() == 0) {
                ::usleep(200 * 1000);
                ::kill(run, SIGINT);
                ::_exit(0);
            }
            startConsole();
            printStdout("held\n");
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}

TEST(ConsoleOutputDeathTest, ASignalIgnoredAtTheStartStaysIgnored) {
    StdoutInFile out;
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            startConsole();
            printStdout("one\ntw");
            std::raise(SIGHUP);
            printStdout("o\n");
            flushStdout();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(out.written(), "one\ntwo\n");
}

}  // namespace
}  // namespace loopfinder
