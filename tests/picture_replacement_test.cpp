// graph.png is replaced whole: a run started while another writes the picture, and a stop
// signal that ends a run while it writes, never leave a file half written.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "program_runner.h"
#include "support/png_image.h"

namespace loopfinder::testing {
namespace {

// What lies in `folder` besides the runs' own files: Data.txt, graph.png and whatever the
// program wrote on the way.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    while (dirent* entry = listing != nullptr ? ::readdir(listing) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name.rfind(".stdout", 0) != 0 &&
            name.rfind(".stderr", 0) != 0) {
            names.push_back(name);
        }
    }
    if (listing != nullptr) {
        ::closedir(listing);
    }
    return names;
}

// Waits until the program has started writing its picture: a file has joined the
// `files_before` in its folder, or graph.png is no longer `size_before` bytes (-1: none).
void waitForThePicture(const StartedProgram& program, std::size_t files_before,
                       off_t size_before) {
    while (stillRunning(program) && filesIn(program.directory).size() <= files_before &&
           sizeOf(program.directory + "/graph.png") == size_before) {
        ::usleep(200);
    }
}

std::vector<std::uint8_t> pixelsOf(const std::string& path) {
    const std::optional<PngImage> image = readPngImage(path);
    EXPECT_TRUE(image) << "not a whole PNG: " << path;
    return image ? image->rgb : std::vector<std::uint8_t>{};
}

// The second run starts while the first is drawing a 190,000-row picture; whichever ends last
// leaves its picture, whole.
TEST(PictureReplacement, TwoRunsInOneFolderEachLeaveAWholePicture) {
    const std::string tall = completeGraphData(100);
    const std::string small = "1:2\n2:3\n3:1\n1,2,3\n";
    const RunResult tall_alone = runProgram({.data_file = tall, .stdout_path = "/dev/null"});
    const RunResult small_alone = runProgram({.data_file = small});
    const std::vector<std::uint8_t> tall_pixels = pixelsOf(tall_alone.directory + "/graph.png");
    const std::vector<std::uint8_t> small_pixels = pixelsOf(small_alone.directory + "/graph.png");

    StartedProgram first = startProgram({.data_file = tall, .stdout_path = "/dev/null"});
    waitForThePicture(first, 1, -1);  // Data.txt alone
    ASSERT_TRUE(stillRunning(first)) << "the first run ended before the second started";
    StartedProgram second = startProgram({.directory = first.scratch, .data_file = small});
    const RunResult second_run = finishProgram(second);
    const RunResult first_run = finishProgram(first);
    EXPECT_EQ(first_run.exit_status, 0) << first_run.stderr_text;
    EXPECT_EQ(second_run.exit_status, 0) << second_run.stderr_text;

    const std::vector<std::uint8_t> left = pixelsOf(first.directory + "/graph.png");
    EXPECT_TRUE(left == tall_pixels || left == small_pixels) << "a picture of neither run";
    EXPECT_EQ(filesIn(first.directory).size(), 2u) << "a temporary file was left behind";
}

TEST(PictureReplacement, AStopSignalWhileDrawingLeavesThePreviousPicture) {
    const std::string previous = "the picture of an earlier run";
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        StartedProgram program = startProgram({.data_file = completeGraphData(100),
                                               .existing_graph_png = previous,
                                               .stdout_path = "/dev/null"});
        waitForThePicture(program, 2, static_cast<off_t>(previous.size()));
        ::kill(program.pid, signal);
        const RunResult run = finishProgram(program);
        ASSERT_EQ(run.killed_by, signal) << "the run ended before the signal came";
        EXPECT_EQ(readFile(run.directory + "/graph.png"), previous);
        EXPECT_EQ(filesIn(run.directory).size(), 2u) << "a temporary file was left behind";
    }
}

}  // namespace
}  // namespace loopfinder::testing
