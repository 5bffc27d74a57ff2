#include "report/layout/node_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "common/invariant.h"
#include "common/open_address_table.h"
#include "report/layout/picture_geometry.h"

namespace loopfinder {

LogicalPoint circlePoint(std::size_t index, std::size_t count) {
    constexpr double radius = 300.0;
    constexpr double center_x = 400.0;
    constexpr double center_y = 400.0;
    constexpr double two_pi = 6.283185307179586;
    // Each operation is rounded on its own (the build forbids fused multiply-adds), so the
    // places do not depend on the compiler's choices.
    const double angle = (static_cast<double>(index) * two_pi) / static_cast<double>(count);
    const double x = std::cos(angle) * radius + center_x;
    const double y = std::sin(angle) * radius + center_y;
    return LogicalPoint{x, y};
}

namespace {

// The places met so far, by pixel: a picture has a few thousand at most (the pixels of its
// circle), so they are found in a small open-addressing table rather than in one entry for
// each pixel of the graph area, which costs more memory to clear than the places are worth.
struct PixelPlaces {
    std::vector<std::uint64_t> keys;
    std::vector<std::uint32_t> places;  // by slot: the place, kNoIndex where free
    std::size_t count = 0;
};

std::uint64_t pixelKey(PixelPoint pixel) {
    return std::uint64_t{static_cast<std::uint32_t>(pixel.y)} << 32 |
           static_cast<std::uint32_t>(pixel.x);
}

std::size_t pixelSlot(const PixelPlaces& table, std::uint64_t key) {
    const std::size_t mask = table.keys.size() - 1;
    return probeSlot(table.keys.data(), mask, fibonacciHash(key) >> 40 & mask, key,
                     [&table](std::size_t slot) { return table.places[slot] == kNoIndex; });
}

void growPixelPlaces(PixelPlaces& table) {
    PixelPlaces grown;
    const std::size_t slots = openAddressSlots(std::max<std::size_t>(table.count + 1, 512));
    grown.keys.assign(slots, 0);
    grown.places.assign(slots, kNoIndex);
    for (std::size_t slot = 0; slot < table.keys.size(); ++slot) {
        if (table.places[slot] != kNoIndex) {
            const std::size_t into = pixelSlot(grown, table.keys[slot]);
            grown.keys[into] = table.keys[slot];
            grown.places[into] = table.places[slot];
        }
    }
    grown.count = table.count;
    table = std::move(grown);
}

// The place of `pixel`, numbered next and added to `place_pixels` when it is new.
std::uint32_t placeOfPixel(PixelPlaces& table, std::vector<PixelPoint>& place_pixels,
                           PixelPoint pixel) {
    if (2 * (table.count + 1) > table.keys.size()) {
        growPixelPlaces(table);
    }
    const std::uint64_t key = pixelKey(pixel);
    const std::size_t slot = pixelSlot(table, key);
    if (table.places[slot] == kNoIndex) {
        table.keys[slot] = key;
        table.places[slot] = static_cast<std::uint32_t>(place_pixels.size());
        LOOPFINDER_ASSERT(place_pixels.size() < kMostPlaces);
        place_pixels.push_back(pixel);
        ++table.count;
    }
    return table.places[slot];
}

}  // namespace

NodePlaces layOutNodes(const NodeList& node_list) {
    NodePlaces places;
    places.ids = makeIdIndex(node_list);
    const std::size_t numbers = places.ids.count;
    // Consecutive ids number each record as itself, and each id's last record is its only one.
    const bool records_are_numbers = places.ids.run == node_list.size();
    PagedVector<std::uint32_t> last_record;
    if (!records_are_numbers) {
        last_record.resize(numbers);
        places.record_number.reserve(node_list.size());
        for (std::size_t record = 0; record < node_list.size(); ++record) {
            const std::uint32_t number = findId(places.ids, node_list.ids[record]);
            places.record_number.push_back(number);
            last_record[number] = static_cast<std::uint32_t>(record);
        }
    }
    // Places are numbered in the order of the ids' numbers.
    places.place_of_number.resize(numbers);
    PixelPlaces pixel_places;
    // Neighbouring numbers mostly share a pixel: the table is asked only when the pixel changes.
    PixelPoint last_pixel;
    std::uint32_t last_place = kNoIndex;
    // In batches, each step over the whole batch before the next: the points on the circle,
    // then their pixels. Each step waits on long divisions and the math library, and the
    // nodes of a batch do not depend on one another, so their waits overlap.
    constexpr std::size_t kBatch = 256;
    std::array<LogicalPoint, kBatch> points;
    std::array<PixelPoint, kBatch> pixels;
    for (std::size_t first = 0; first < numbers; first += kBatch) {
        const std::size_t count = std::min(kBatch, numbers - first);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t record = records_are_numbers ? first + k : last_record[first + k];
            points[k] = circlePoint(record, node_list.size());
        }
        for (std::size_t k = 0; k < count; ++k) {
            pixels[k] = chartPixel(points[k]);
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (last_place == kNoIndex || !(pixels[k] == last_pixel)) {
                last_pixel = pixels[k];
                last_place = placeOfPixel(pixel_places, places.place_pixels, last_pixel);
            }
            places.place_of_number[first + k] = static_cast<std::uint16_t>(last_place);
        }
    }
    if (!places.place_pixels.empty()) {
        const auto [left, right] =
            std::minmax_element(places.place_pixels.begin(), places.place_pixels.end(),
                                [](PixelPoint a, PixelPoint b) { return a.x < b.x; });
        const auto [top, bottom] =
            std::minmax_element(places.place_pixels.begin(), places.place_pixels.end(),
                                [](PixelPoint a, PixelPoint b) { return a.y < b.y; });
        places.centre_x = (static_cast<double>(left->x) + right->x) / 2.0;
        places.centre_y = (static_cast<double>(top->y) + bottom->y) / 2.0;
        for (const PixelPoint pixel : places.place_pixels) {
            places.reach = std::max(
                places.reach, std::hypot(pixel.x - places.centre_x, pixel.y - places.centre_y));
        }
    }
    return places;
}

namespace {

std::uint8_t clampToByte(double value) {
    if (!(value >= 0.0)) {  // also catches NaN
        return 0;
    }
    return value >= 255.0 ? 255 : static_cast<std::uint8_t>(value);
}

}  // namespace

Color get_color(std::uint32_t max_index, std::uint32_t current_index) {
    constexpr Color max_color{217, 119, 87};
    constexpr Color min_color{217, 119, 87};
    if (max_index == 0) {
        return min_color;
    }
    const double t = static_cast<double>(current_index) / static_cast<double>(max_index);
    const auto ramp = [t](std::uint8_t low, std::uint8_t high) {
        const double low_value = low;
        const double high_value = high;
        return clampToByte(std::round(low_value + t * (high_value - low_value)));
    };
    return Color{ramp(min_color.red, max_color.red), ramp(min_color.green, max_color.green),
                 ramp(min_color.blue, max_color.blue)};
}

}  // namespace loopfinder
