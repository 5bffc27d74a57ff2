#include "report/draw_image.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/console_output.h"
#include "common/fatal_stop.h"
#include "report/graph/graph_drawing.h"
#include "report/layout/node_layout.h"
#include "report/layout/report_lines.h"
#include "report/loop_report.h"
#include "report/png/png_stream.h"
#include "report/raster/canvas_band.h"
#include "report/raster/freetype_library.h"
#include "report/text/text_draw.h"

namespace loopfinder {

// The picture is never held whole: a long report makes it millions of rows tall. Nothing of the
// graph reaches below the graph area and each report line stays inside its own band, so the
// graph area is drawn once and kept, and the report panel is drawn band by band while the file
// is being written. The file is the one a whole-picture canvas would give, failures included.

namespace {

constexpr const char* kPicturePath = "graph.png";

struct Picture {
    std::uint32_t height = 0;
    CanvasBand graph_area;
    const ReportPanel* panel = nullptr;
    DrawingTools* tools = nullptr;
    // The first drawing failure; nothing is drawn after it, so the rest of the picture stays
    // background.
    std::optional<DrawError> drawing_failure;
};

// Whether two lines' glyphs are the same glyphs at the same columns, each line's at the same
// height within its own band.
bool sameGlyphs(const std::vector<PlacedGlyph>& line, const std::vector<PlacedGlyph>& above) {
    return std::equal(line.begin(), line.end(), above.begin(), above.end(),
                      [](const PlacedGlyph& a, const PlacedGlyph& b) {
                          return a.coverage == b.coverage && a.left == b.left &&
                                 a.top == b.top + kReportLineHeight;
                      });
}

// One attempt at writing the picture. Report lines are drawn as their band comes up, until
// the first drawing failure; a failed write does not stop the drawing, since a drawing failure
// is what the caller must report when there is one.
std::optional<DrawError> writePicture(Picture& picture) {
    std::string open_error;
    PngStreamPtr stream = openPngStream(kPicturePath, kPictureWidth, picture.height, open_error);
    const auto write = [&stream](const CanvasBand& band, std::uint32_t rows,
                                 bool repeats_last = false) {
        if (stream && repeats_last) {
            writeRepeatedPngRows(*stream, band.rgb.data(), rows);
        } else if (stream) {
            writePngRows(*stream, band.rgb.data(), rows);
        }
    };

    write(picture.graph_area, kGraphAreaRows);
    CanvasBand band =
        makeCanvasBand(kPictureWidth, kGraphAreaRows, kReportBandRows, kBackgroundColor);
    // The rows between the graph area and the first line's band are background.
    write(band, static_cast<std::uint32_t>(reportLineBandTop(0) - kGraphAreaRows));
    // Report lines often differ only past the picture's right edge; a line whose glyphs land
    // where the line above had the same glyphs leaves its band as that line's was.
    std::vector<PlacedGlyph> placed;
    std::vector<PlacedGlyph> placed_above;
    std::string scratch;
    const std::size_t line_count = picture.panel->line_count;
    for (std::size_t index = 0; index < line_count; ++index) {
        placed.clear();
        std::optional<DrawError> failure;
        if (!picture.drawing_failure) {
            failure = layOutReportLine(picture.tools->text, picture.panel->line(index, scratch),
                                       index, placed);
        }
        const bool same_as_above =
            index > 0 && !picture.drawing_failure && !failure && sameGlyphs(placed, placed_above);
        if (same_as_above) {
            band.first_row = reportLineBandTop(index);
        } else {
            resetCanvasBand(band, reportLineBandTop(index));
            for (const PlacedGlyph& glyph : placed) {
                paintSpans(band, glyph.coverage->spans, glyph.left, glyph.top, kTextColor);
            }
        }
        if (failure) {
            picture.drawing_failure = std::move(failure);
        }
        std::swap(placed, placed_above);
        write(band, kReportBandRows, same_as_above);
    }
    resetCanvasBand(band, reportLineBandTop(line_count));
    std::int64_t rows_left =
        static_cast<std::int64_t>(picture.height) - reportLineBandTop(line_count);
    while (rows_left > 0) {
        const auto rows =
            static_cast<std::uint32_t>(std::min<std::int64_t>(rows_left, kReportBandRows));
        write(band, rows);
        rows_left -= rows;
    }

    if (!stream) {
        return DrawError{open_error};
    }
    if (!finishPngStream(*stream)) {
        return DrawError{pngStreamError(*stream)};
    }
    return std::nullopt;
}

// FreeType adds its modules one by one and goes on without any it could not allocate, which
// would show only later, as a font it cannot read or a disc it cannot rasterise; a refused
// allocation leaves ENOMEM in errno. A library that started short is started once more, and
// null is returned when that one is short too.
FreeTypeLibrary startFreeType() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        errno = 0;
        FreeTypeLibrary library = openFreeTypeLibrary();
        if (library && errno != ENOMEM) {
            return library;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<DrawError> drawPicture(NodeList node_list, const LoopList& ListOfPaths,
                                     const ReportPanel& panel) {
    const std::optional<std::uint32_t> height = pictureHeight(panel.line_count);
    if (!height) {
        fatalStop("arithmetic overflow: a picture of " + std::to_string(kPictureWidth) + " × (" +
                  std::to_string(kGraphAreaRows + kReportPanelBaseRows) + " + " +
                  std::to_string(kReportLineHeight) + " × " + std::to_string(panel.line_count) +
                  ") pixels has more pixels than 32 bits can count");
    }
    NodePlaces node_places = layOutNodes(node_list);

    Picture picture;
    picture.panel = &panel;
    picture.height = *height;

    const FreeTypeLibrary library = startFreeType();
    if (!library) {
        return DrawError{"cannot start FreeType: out of memory"};
    }
    std::optional<DrawingTools> tools = makeDrawingTools(library.get());
    if (!tools) {
        return DrawError{"cannot rasterise the node disc"};
    }
    picture.tools = &*tools;
    // The face is looked up before the picture's own memory and file exist: Fontconfig works
    // while memory is plentiful, and a crash inside it leaves no temporary file behind. The
    // renderer keeps the face, or why it could not be had, for the first text, which meets it
    // as it would have.
    if (panel.line_count > 0) {
        std::vector<PlacedGlyph> placed;
        std::string scratch;
        layOutReportLine(tools->text, panel.line(0, scratch), 0, placed);
    }
    picture.graph_area = makeCanvasBand(kPictureWidth, 0, kGraphAreaRows, kBackgroundColor);
    picture.drawing_failure =
        drawGraphArea(*tools, picture.graph_area, node_list, node_places, ListOfPaths);
    // Only the report panel is left to draw: the graph's memory goes back before the long part
    // of the file is written.
    node_list = {};
    node_places = {};

    // A broken standard output must end the run before the picture is written.
    flushStdout();
    std::optional<DrawError> write_failure = writePicture(picture);
    if (picture.drawing_failure) {
        return picture.drawing_failure;
    }
    if (write_failure) {
        // Whatever kept the file from being written may have passed; one more try, whose outcome
        // changes nothing.
        writePicture(picture);
        return write_failure;
    }
    printStdout("Graph saved to graph.png\n");
    return std::nullopt;
}

std::optional<DrawError> draw_image(NodeList node_list, LoopList ListOfPaths) {
    const LoopList& loops = ListOfPaths;
    const ReportPanel panel{reportLineCount(loops),
                            [&loops](std::size_t index, std::string& scratch) {
                                return reportLine(loops, index, scratch);
                            }};
    return drawPicture(std::move(node_list), loops, panel);
}

}  // namespace loopfinder
