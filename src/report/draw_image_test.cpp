#include "report/draw_image.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace loopfinder {
namespace {

// Runs in a scratch working directory, since the picture is always written to ./graph.png.
class DrawImage : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "draw_image_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }
    std::filesystem::path directory_;
    std::filesystem::path previous_;
};

std::string reportOfLines(std::size_t count) {
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text += "x\n";
    }
    return text;
}

TEST_F(DrawImage, ReportTooLongForThePictureStopsBeforeTouchingTheFile) {
    EXPECT_EXIT(draw_image({}, {}, reportOfLines(134196)), testing::ExitedWithCode(101),
                "\narithmetic overflow: [^\n]*134196[^\n]*\n");
    EXPECT_FALSE(std::filesystem::exists(directory_ / "graph.png"));
}

}  // namespace
}  // namespace loopfinder
