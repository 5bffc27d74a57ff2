#include "report/graph/plain_caption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/graph/node_captions.h"
#include "report/layout/report_lines.h"

namespace loopfinder {
namespace {

// Made-up digits: uneven advances, some kerning negative.
DigitGlyphs madeUpDigits(const std::vector<Coverage>& shapes) {
    DigitGlyphs digits;
    for (std::size_t digit = 0; digit < 10; ++digit) {
        digits.coverage[digit] = &shapes[digit];
        digits.advance[digit] = 20.5f + 0.37f * static_cast<float>(digit);
        for (std::size_t next = 0; next < 10; ++next) {
            digits.kerning[digit * 10 + next] = (digit + next) % 3 == 0 ? -1.25f : 0.5f;
        }
    }
    digits.square = GlyphSquare{.side = 40, .headroom = 9};
    return digits;
}

struct TakeCase {
    NodeId before;
    NodeId id;
    bool same_place;
    std::size_t shared;
};

// Counted down in place, or written afresh: the text is the id's, and the digits it shares with
// the text before are counted only at the same place.
TEST(PlainCaption, DigitsAreTheIdsAndSharedOnlyAtOnePlace) {
    const TakeCase cases[] = {{1235, 1234, true, 3},  {1230, 1229, true, 2}, {1000, 999, true, 0},
                              {10, 9, true, 0},       {1, 0, true, 0},       {1235, 1234, false, 0},
                              {5000, 4321, true, 0},  {1299, 1234, true, 2}, {7, 7, true, 1},
                              {20000, 19999, true, 0}};
    for (const TakeCase& c : cases) {
        SCOPED_TRACE(c.id);
        PlainCaption caption;
        takeDigits(caption, c.before, false);
        EXPECT_EQ(takeDigits(caption, c.id, c.same_place), c.shared);
        EXPECT_EQ(caption.digits, std::to_string(c.id));
        EXPECT_EQ(caption.id, c.id);
    }
}

// Whatever was kept from the caption before, the glyphs are those of laying the caption out
// afresh: falling ids at one place, across powers of ten, at the picture's right edge, and at
// a new place.
TEST(PlainCaption, GlyphsAreThoseOfAFreshLayout) {
    const std::vector<Coverage> shapes(10);
    const DigitGlyphs digits = madeUpDigits(shapes);
    const PixelPoint middle{400, 300};
    const PixelPoint edge{static_cast<std::int32_t>(kPictureWidth) - 30, 500};
    struct Marker {
        NodeId id;
        std::uint32_t place;
        PixelPoint pixel;
    };
    std::vector<Marker> markers;
    for (NodeId id = 10002; id >= 9990; --id) {
        markers.push_back({id, 0, middle});
    }
    for (NodeId id = 1000001; id >= 999995; --id) {
        markers.push_back({id, 1, edge});
    }
    markers.push_back({123, 2, middle});
    markers.push_back({120, 2, middle});
    PlainCaption caption;
    for (const Marker& marker : markers) {
        SCOPED_TRACE(marker.id);
        const std::size_t kept =
            layOutPlainCaption(caption, digits, marker.id, marker.place, marker.pixel);
        std::vector<PlacedGlyph> fresh;
        layOutCaption(digits, marker.id, marker.pixel, fresh);
        ASSERT_EQ(caption.glyphs.size(), fresh.size());
        EXPECT_LE(kept, fresh.size());
        for (std::size_t k = 0; k < fresh.size(); ++k) {
            EXPECT_EQ(caption.glyphs[k].coverage, fresh[k].coverage) << k;
            EXPECT_EQ(caption.glyphs[k].left, fresh[k].left) << k;
            EXPECT_EQ(caption.glyphs[k].top, fresh[k].top) << k;
        }
    }
}

}  // namespace
}  // namespace loopfinder
