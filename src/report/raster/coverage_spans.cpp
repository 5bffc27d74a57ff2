#include "report/raster/coverage_spans.h"

namespace loopfinder {

namespace {

void collectSpans(int y, int count, const FT_Span* spans, void* user) {
    auto& out = *static_cast<CoverageSpans*>(user);
    for (int i = 0; i < count; ++i) {
        out.push_back(CoverageSpan{spans[i].x, y, spans[i].len, spans[i].coverage});
    }
}

}  // namespace

bool renderOutlineSpans(FT_Library library, FT_Outline& outline, const PixelBox& clip,
                        CoverageSpans& out) {
    if (clip.left >= clip.right || clip.top >= clip.bottom) {
        return true;
    }
    FT_Raster_Params params{};
    params.source = &outline;
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = collectSpans;
    params.user = &out;
    params.clip_box = FT_BBox{clip.left, clip.top, clip.right, clip.bottom};
    return FT_Outline_Render(library, &outline, &params) == 0;
}

void indexCoverageRows(Coverage& coverage) {
    coverage.rows.clear();
    const CoverageSpans& spans = coverage.spans;
    for (std::size_t first = 0; first < spans.size();) {
        std::size_t end = first + 1;
        while (end < spans.size() && spans[end].y == spans[first].y) {
            ++end;
        }
        coverage.rows.push_back(CoverageRow{
            spans[first].y, spans[first].x, spans[end - 1].x + spans[end - 1].length,
            static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end - first)});
        first = end;
    }
}

}  // namespace loopfinder
