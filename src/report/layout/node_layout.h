#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/graph_types.h"
#include "common/id_index.h"
#include "common/page_allocator.h"
#include "report/layout/chart_mapping.h"
#include "report/raster/color.h"
#include "report/raster/pixel_point.h"

namespace loopfinder {

// Where each node is drawn, worked out once for all the drawing passes. Node ids are numbered
// (see IdIndex) and their pixels numbered again as places: a crowded circle puts many ids on
// one pixel, and what is learnt about a stroke between two pixels holds for every stroke
// between them.
struct NodePlaces {
    IdIndex ids;  // an id's number
    // By node record: its id's number; empty when every record's number is the record itself,
    // as in a list of consecutive ids (see recordNumber).
    PagedVector<std::uint32_t> record_number;
    PagedVector<std::uint16_t> place_of_number;  // by id number: its place (kMostPlaces)
    std::vector<PixelPoint> place_pixels;        // by place: its pixel
    // Every place lies within `reach` pixels of the centre.
    double centre_x = 0;
    double centre_y = 0;
    double reach = 0;
};

// A picture has at most this many places: every place is the pixel that a point of the circle
// of radius 300 (292.5 pixels once mapped onto the chart) rounds to, and those pixels form a
// ring that steps one pixel across or down at a time, about 8 × 292.5 = 2,340 of them.
inline constexpr std::size_t kMostPlaces = 4096;

// The place of an id, or kNoIndex when the list does not hold it: such an id is skipped by
// every pass.
inline std::uint32_t findPlace(const NodePlaces& places, NodeId id) {
    const std::uint32_t number = findId(places.ids, id);
    return number == kNoIndex ? kNoIndex : places.place_of_number[number];
}

// The number of node record `record`'s id.
inline std::uint32_t recordNumber(const NodePlaces& places, std::size_t record) {
    return places.record_number.empty() ? static_cast<std::uint32_t>(record)
                                        : places.record_number[record];
}

inline std::uint32_t recordPlace(const NodePlaces& places, std::size_t record) {
    return places.place_of_number[recordNumber(places, record)];
}

// Where node record `index` of `count` lies: at equal steps counter-clockwise on the circle of
// radius 300 about (400, 400), starting at its rightmost point.
LogicalPoint circlePoint(std::size_t index, std::size_t count);

// Places the nodes by their position in the list. A repeated id ends up where its last record
// lies.
NodePlaces layOutNodes(const NodeList& node_list);

// The colour of loop `current_index` among loops 0..max_index: a ramp between its two ends,
// which are the same colour, so every loop gets the one loop colour.
Color get_color(std::uint32_t max_index, std::uint32_t current_index);

}  // namespace loopfinder
