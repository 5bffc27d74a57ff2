#include "report/raster/shape_culling.h"

#include <algorithm>
#include <cmath>

namespace loopfinder {

namespace {

// Whether columns [left, right) of pixel rows [top, top + kTileSize) of one band are final;
// the band is `tile_row`, the columns are clipped to the canvas.
bool bandFinal(const FrontToBackCanvas& canvas, std::uint32_t tile_row, std::int64_t left,
               std::int64_t right) {
    left = std::max<std::int64_t>(left, 0);
    right = std::min<std::int64_t>(right, canvas.width);
    if (left >= right) {
        return true;
    }
    return tilesFinal(canvas, tile_row, left / kTileSize, (right - 1) / kTileSize + 1);
}

}  // namespace

namespace {

// floor and ceil of the small coordinates here, exact, without a library call.
std::int64_t floorToInt(double value) {
    const auto truncated = static_cast<std::int64_t>(value);
    return static_cast<double>(truncated) > value ? truncated - 1 : truncated;
}

std::int64_t ceilToInt(double value) {
    const auto truncated = static_cast<std::int64_t>(value);
    return static_cast<double>(truncated) < value ? truncated + 1 : truncated;
}

// A side of the quadrilateral that is not level: x = x_at_top + (y - top) × slope.
struct Side {
    double top;
    double bottom;
    double x_at_top;
    double slope;
};

// Pixel columns [first, end) that the quadrilateral reaches within the slab of rows between
// y = slab_top and y = slab_bottom; empty when it does not reach the slab. The level sides
// need no look: their ends are the ends of the sides beside them.
struct Columns {
    std::int64_t first = 0;
    std::int64_t end = 0;
};
Columns columnsInSlab(const std::array<Side, 4>& sides, std::size_t count, double slab_top,
                      double slab_bottom) {
    double left = HUGE_VAL;
    double right = -HUGE_VAL;
    for (std::size_t k = 0; k < count; ++k) {
        const Side& side = sides[k];
        const double low = std::max(side.top, slab_top);
        const double high = std::min(side.bottom, slab_bottom);
        if (low > high) {
            continue;
        }
        const double at_low = side.x_at_top + (low - side.top) * side.slope;
        const double at_high = side.x_at_top + (high - side.top) * side.slope;
        left = std::min({left, at_low, at_high});
        right = std::max({right, at_low, at_high});
    }
    if (left > right) {
        return {};
    }
    // A column is reached when its inside is; a margin covers rounding in the slopes.
    return {floorToInt(left - 1e-6), ceilToInt(right + 1e-6)};
}

// The sides of a quadrilateral that are not level, and its top and bottom rows.
struct QuadSides {
    std::array<Side, 4> sides{};
    std::size_t count = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
};

QuadSides quadSides(const std::array<PixelPoint, 4>& corners) {
    QuadSides quad;
    quad.top = corners[0].y;
    quad.bottom = corners[0].y;
    for (std::size_t k = 0; k < 4; ++k) {
        const PixelPoint& p = corners[k];
        const PixelPoint& q = corners[(k + 1) % 4];
        quad.top = std::min(quad.top, p.y);
        quad.bottom = std::max(quad.bottom, p.y);
        if (p.y == q.y) {
            continue;
        }
        const PixelPoint& upper = p.y < q.y ? p : q;
        const PixelPoint& lower = p.y < q.y ? q : p;
        quad.sides[quad.count++] =
            Side{static_cast<double>(upper.y), static_cast<double>(lower.y),
                 static_cast<double>(upper.x),
                 static_cast<double>(lower.x - upper.x) / static_cast<double>(lower.y - upper.y)};
    }
    return quad;
}

}  // namespace

bool quadHidden(const FrontToBackCanvas& canvas, const std::array<PixelPoint, 4>& corners) {
    const QuadSides quad = quadSides(corners);
    const std::array<Side, 4>& sides = quad.sides;
    const std::size_t side_count = quad.count;
    const std::int32_t top = quad.top;
    const std::int32_t bottom = quad.bottom;
    // Pixel rows whose inside the quadrilateral can reach.
    const std::int64_t first_row = std::max<std::int64_t>(top, 0);
    const std::int64_t end_row = std::min<std::int64_t>(bottom, canvas.rows);
    const auto slab = [&](std::int64_t row, std::int64_t rows) {
        return columnsInSlab(sides, side_count,
                             static_cast<double>(std::max<std::int64_t>(row, top)),
                             static_cast<double>(std::min<std::int64_t>(row + rows, bottom)));
    };
    constexpr std::int64_t kBlockRows = std::int64_t{kTileSize} * kTileSize;
    for (std::int64_t block_top = first_row - first_row % kBlockRows; block_top < end_row;
         block_top += kBlockRows) {
        const Columns block = slab(block_top, kBlockRows);
        const std::int64_t left = std::max<std::int64_t>(block.first, 0);
        const std::int64_t right = std::min<std::int64_t>(block.end, canvas.width);
        if (left >= right || blocksFinal(canvas, static_cast<std::uint32_t>(block_top / kBlockRows),
                                         left / kBlockRows, (right - 1) / kBlockRows + 1)) {
            continue;
        }
        const std::int64_t block_end = std::min(block_top + kBlockRows, end_row);
        for (std::int64_t band_top = std::max(block_top, first_row - first_row % kTileSize);
             band_top < block_end; band_top += kTileSize) {
            const Columns band = slab(band_top, kTileSize);
            if (!bandFinal(canvas, static_cast<std::uint32_t>(band_top / kTileSize), band.first,
                           band.end)) {
                return false;
            }
        }
    }
    return true;
}

bool quadPixelsHidden(const FrontToBackCanvas& canvas, const std::array<PixelPoint, 4>& corners) {
    const QuadSides quad = quadSides(corners);
    const std::int64_t first_row = std::max<std::int64_t>(quad.top, 0);
    const std::int64_t end_row = std::min<std::int64_t>(quad.bottom, canvas.rows);
    for (std::int64_t row = first_row; row < end_row; ++row) {
        const Columns columns = columnsInSlab(quad.sides, quad.count, static_cast<double>(row),
                                              static_cast<double>(row + 1));
        const std::int64_t left = std::max<std::int64_t>(columns.first, 0);
        const std::int64_t right = std::min<std::int64_t>(columns.end, canvas.width);
        if (left < right && !pixelsOpaque(canvas, row, left, right)) {
            return false;
        }
    }
    return true;
}

bool circleHidden(const FrontToBackCanvas& canvas, double centre_x, double centre_y,
                  double radius) {
    const std::int64_t first_row = std::max<std::int64_t>(floorToInt(centre_y - radius), 0);
    const std::int64_t end_row = std::min<std::int64_t>(ceilToInt(centre_y + radius), canvas.rows);
    for (std::int64_t band_top = first_row - first_row % kTileSize; band_top < end_row;
         band_top += kTileSize) {
        // The circle is widest within the band's slab where the slab comes nearest its centre.
        const double slab_top = static_cast<double>(band_top);
        const double slab_bottom = static_cast<double>(band_top + kTileSize);
        const double nearest = std::clamp(centre_y, slab_top, slab_bottom) - centre_y;
        const double reach_squared = radius * radius - nearest * nearest;
        if (reach_squared < 0) {
            continue;
        }
        const double reach = std::sqrt(reach_squared);
        if (!bandFinal(canvas, static_cast<std::uint32_t>(band_top / kTileSize),
                       floorToInt(centre_x - reach - 1e-6), ceilToInt(centre_x + reach + 1e-6))) {
            return false;
        }
    }
    return true;
}

bool coverageHidden(const FrontToBackCanvas& canvas, const Coverage& coverage, std::int64_t dx,
                    std::int64_t dy) {
    std::int64_t band = -1;
    std::int64_t left = 0;
    std::int64_t right = 0;
    for (const CoverageRow& shape_row : coverage.rows) {
        const std::int64_t row = shape_row.y + dy;
        if (row < 0 || row >= canvas.rows) {
            continue;
        }
        const std::int64_t row_band = row / kTileSize;
        if (row_band != band) {
            if (band >= 0 && !bandFinal(canvas, static_cast<std::uint32_t>(band), left, right)) {
                return false;
            }
            band = row_band;
            left = shape_row.left + dx;
            right = shape_row.right + dx;
        } else {
            left = std::min<std::int64_t>(left, shape_row.left + dx);
            right = std::max<std::int64_t>(right, shape_row.right + dx);
        }
    }
    return band < 0 || bandFinal(canvas, static_cast<std::uint32_t>(band), left, right);
}

}  // namespace loopfinder
