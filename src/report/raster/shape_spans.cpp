/*
 * Turns strokes and discs into FreeType outlines and has renderOutlineSpans add their coverage to
 * the caller's spans, handing its result straight back. Outline coordinates are 26.6 fixed point,
 * 64 units to a pixel. A stroke passes through strokeCorners first, so its outline has whole-pixel
 * corners, while a disc keeps fractional points and gets a box derived from its radius.
 */
#include "report/raster/shape_spans.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace loopfinder {

namespace {

FT_Pos toFixed(double pixels) {
    return static_cast<FT_Pos>(std::lround(pixels * 64.0));
}

// std::round (halves away from zero) without a library call: the difference between a value and
// its truncation is exact.
std::int32_t roundToPixel(double value) {
    // The cast cuts towards zero, so the fraction carries the value's sign: 2.5 gives 2 + 1 = 3,
    // and -2.5 gives -2 - 1 = -3.
    const auto truncated = static_cast<std::int64_t>(value);
    const double fraction = value - static_cast<double>(truncated);
    return static_cast<std::int32_t>(truncated + (fraction >= 0.5 ? 1 : 0) -
                                     (fraction <= -0.5 ? 1 : 0));
}

}  // namespace

// The ends must differ: a zero length would make both offsets NaN, which cannot be cast to a
// pixel. strokeSpans returns early for that reason.
std::array<PixelPoint, 4> strokeCorners(PixelPoint a, PixelPoint b, std::uint32_t width) {
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double half = static_cast<double>(width) / 2.0;
    const double offset_x = -dy / length * half;
    const double offset_y = dx / length * half;
    const auto corner = [](std::int32_t x, std::int32_t y, double ox, double oy) {
        return PixelPoint{roundToPixel(x + ox), roundToPixel(y + oy)};
    };
    // Runs along one side and back along the other. Swapping a and b negates the offset, which
    // yields the same cycle of corners begun two places later.
    return {corner(a.x, a.y, offset_x, offset_y), corner(b.x, b.y, offset_x, offset_y),
            corner(b.x, b.y, -offset_x, -offset_y), corner(a.x, a.y, -offset_x, -offset_y)};
}

bool strokeSpans(FT_Library library, PixelPoint a, PixelPoint b, std::uint32_t width,
                 const PixelBox& clip, CoverageSpans& out) {
    if (a == b) {
        return true;
    }
    const std::array<PixelPoint, 4> corners = strokeCorners(a, b, width);
    std::array<FT_Vector, 4> points{};
    for (std::size_t k = 0; k < 4; ++k) {
        points[k] = FT_Vector{static_cast<FT_Pos>(corners[k].x) * 64,
                              static_cast<FT_Pos>(corners[k].y) * 64};
    }

    std::array<char, 4> tags{};
    tags.fill(FT_CURVE_TAG_ON);
    // FreeType takes the index of the contour's last point, not a count. The outline only borrows
    // this variable and the two arrays, so they must outlive the render call.
    short last_point = 3;
    FT_Outline outline{};
    outline.n_contours = 1;
    outline.n_points = 4;
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = &last_point;
    outline.flags = FT_OUTLINE_NONE;

    // Only the stroke's own bounding box can hold coverage; a tight clip keeps the rasteriser's
    // work proportional to the stroke.
    PixelBox box{};
    // The points are multiples of 64, so the division is exact below zero too.
    box.left = std::max(
        clip.left, static_cast<std::int32_t>(
                       std::min({points[0].x, points[1].x, points[2].x, points[3].x}) / 64 - 1));
    box.top = std::max(
        clip.top, static_cast<std::int32_t>(
                      std::min({points[0].y, points[1].y, points[2].y, points[3].y}) / 64 - 1));
    box.right = std::min(
        clip.right, static_cast<std::int32_t>(
                        std::max({points[0].x, points[1].x, points[2].x, points[3].x}) / 64 + 1));
    box.bottom = std::min(
        clip.bottom, static_cast<std::int32_t>(
                         std::max({points[0].y, points[1].y, points[2].y, points[3].y}) / 64 + 1));
    return renderOutlineSpans(library, outline, box, out);
}

bool discSpans(FT_Library library, double radius, CoverageSpans& out) {
    // Sixteen quadratic arcs keep the outline within a hundredth of a pixel of the circle.
    constexpr int kArcs = 16;
    constexpr double step = 2.0 * std::numbers::pi / kArcs;
    // The tangents at neighbouring on-curve points meet at this distance, so adjoining arcs share
    // a tangent and leave no kink. Radius 30 gives about 30.59.
    const double control_radius = radius / std::cos(step / 2.0);
    constexpr double center = 0.5;

    std::array<FT_Vector, 2 * kArcs> points{};
    std::array<char, 2 * kArcs> tags{};
    for (int k = 0; k < kArcs; ++k) {
        const double on_angle = k * step;
        const double control_angle = on_angle + step / 2.0;
        points[2 * k] = FT_Vector{toFixed(center + radius * std::cos(on_angle)),
                                  toFixed(center + radius * std::sin(on_angle))};
        points[2 * k + 1] = FT_Vector{toFixed(center + control_radius * std::cos(control_angle)),
                                      toFixed(center + control_radius * std::sin(control_angle))};
        tags[2 * k] = FT_CURVE_TAG_ON;
        tags[2 * k + 1] = FT_CURVE_TAG_CONIC;
    }
    short last_point = 2 * kArcs - 1;
    FT_Outline outline{};
    outline.n_contours = 1;
    outline.n_points = 2 * kArcs;
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = &last_point;
    outline.flags = FT_OUTLINE_NONE;

    // The box is symmetric about the pixel centre at 0.5: radius 30 gives -32 up to, but not
    // including, 33.
    const auto reach = static_cast<std::int32_t>(std::ceil(radius)) + 2;
    return renderOutlineSpans(library, outline, PixelBox{-reach, -reach, reach + 1, reach + 1},
                              out);
}

}  // namespace loopfinder
