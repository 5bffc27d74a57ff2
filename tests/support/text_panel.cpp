/*
 * Cuts a report into lines without copying them and hands them to the picture drawing through a
 * callback.
 */
#include "support/text_panel.h"

#include <utility>

#include "report/draw_image.h"

namespace loopfinder {

std::vector<std::string_view> splitReportLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        // A carriage return goes only with a line feed after it: "a\r\nb\r" gives "a" and "b\r".
        if (feed != std::string_view::npos && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    }
    return lines;
}

std::optional<DrawError> draw_image(NodeList node_list, LoopList ListOfPaths,
                                    std::string text_to_output) {
    const std::vector<std::string_view> lines = splitReportLines(text_to_output);
    // The lines point into text_to_output and the callback refers to the local vector, so the
    // panel is usable only until this function returns.
    const ReportPanel panel{lines.size(),
                            [&lines](std::size_t index, std::string&) { return lines[index]; }};
    return drawPicture(std::move(node_list), ListOfPaths, panel);
}

}  // namespace loopfinder
