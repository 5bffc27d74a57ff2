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

bool quadHidden(const FrontToBackCanvas& canvas, const std::array<PixelPoint, 4>& corners) {
    std::int32_t top = corners[0].y;
    std::int32_t bottom = corners[0].y;
    for (const PixelPoint& corner : corners) {
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    // Pixel rows whose inside the quadrilateral can reach.
    const std::int64_t first_row = std::max<std::int64_t>(top, 0);
    const std::int64_t end_row = std::min<std::int64_t>(bottom, canvas.rows);
    for (std::int64_t band_top = first_row - first_row % kTileSize; band_top < end_row;
         band_top += kTileSize) {
        // The slab of the band, within the quadrilateral's own rows.
        const double slab_top = static_cast<double>(std::max<std::int64_t>(band_top, top));
        const double slab_bottom =
            static_cast<double>(std::min<std::int64_t>(band_top + kTileSize, bottom));
        double left = HUGE_VAL;
        double right = -HUGE_VAL;
        for (std::size_t k = 0; k < 4; ++k) {
            const PixelPoint& p = corners[k];
            const PixelPoint& q = corners[(k + 1) % 4];
            const double low = std::max<double>(std::min(p.y, q.y), slab_top);
            const double high = std::min<double>(std::max(p.y, q.y), slab_bottom);
            if (low > high) {
                continue;
            }
            if (p.y == q.y) {
                left = std::min<double>({left, static_cast<double>(p.x), static_cast<double>(q.x)});
                right =
                    std::max<double>({right, static_cast<double>(p.x), static_cast<double>(q.x)});
                continue;
            }
            const double slope = static_cast<double>(q.x - p.x) / (q.y - p.y);
            const double at_low = p.x + (low - p.y) * slope;
            const double at_high = p.x + (high - p.y) * slope;
            left = std::min({left, at_low, at_high});
            right = std::max({right, at_low, at_high});
        }
        if (left > right) {
            continue;
        }
        // A column is reached when its inside is; a margin covers rounding in the slopes.
        const auto first_column = static_cast<std::int64_t>(std::floor(left - 1e-6));
        const auto end_column = static_cast<std::int64_t>(std::ceil(right + 1e-6));
        if (!bandFinal(canvas, static_cast<std::uint32_t>(band_top / kTileSize), first_column,
                       end_column)) {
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
