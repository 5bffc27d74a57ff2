#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/graph_types.h"
#include "report/draw_error.h"
#include "report/layout/node_layout.h"
#include "report/raster/canvas_band.h"
#include "report/raster/coverage_spans.h"
#include "report/raster/front_to_back_canvas.h"
#include "report/raster/open_pixels.h"
#include "report/text/text_draw.h"

namespace loopfinder {

// What every drawing call shares: FreeType, the face and its glyphs, the node disc's coverage
// (the same for every node) and scratch space for strokes.
struct DrawingTools {
    FT_Library library = nullptr;
    TextRenderer text;
    Coverage disc;
    Coverage scratch;
};

// Null tools when FreeType cannot rasterise the node disc.
std::optional<DrawingTools> makeDrawingTools(FT_Library library);

// Draws the graph area: every edge, every node marker, then each loop's edges and nodes in the
// loop colour, later loops over earlier ones. Stops at the first text that cannot be drawn.
std::optional<DrawError> drawGraphArea(DrawingTools& tools, CanvasBand& band,
                                       const NodeList& node_list, const NodePlaces& places,
                                       const LoopList& loops);

}  // namespace loopfinder
