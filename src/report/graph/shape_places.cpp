/*
 * Finds or adds the open pixels of a shape at a place and applies the bounds on what is
 * remembered. A key that misses the recent places comes to lookUpOpenPixels, which asks the table
 * through findShapePlace and then overwrites the recent entry. Nothing here removes an entry, so a
 * probe may stop at the first free slot.
 */
#include "report/graph/shape_places.h"

#include <algorithm>

#include "common/open_address_table.h"

namespace loopfinder {

namespace {

std::size_t slotHash(const ShapePlace& key, std::size_t mask) {
    return (shapePlaceHash(key) >> 32) & mask;
}

// Needs a table with at least one free slot: without one, a key that is absent would be probed for
// without end. Keeping half the slots free ensures it.
std::size_t probe(const ShapePlaces& places, const ShapePlace& key) {
    const std::size_t mask = places.keys.size() - 1;
    for (std::size_t slot = slotHash(key, mask);; slot = (slot + 1) & mask) {
        const ShapePlace& held = places.keys[slot];
        if (held.coverage == nullptr || held == key) {
            return slot;
        }
    }
}

// A key's slot depends on the mask, so each one is probed again in the larger table. Only keys and
// indices move; `open` is untouched, and pointers into it stay good.
void grow(ShapePlaces& places) {
    PagedVector<ShapePlace> keys = std::move(places.keys);
    PagedVector<std::uint32_t> values = std::move(places.values);
    const std::size_t slots = openAddressSlots(std::max<std::size_t>(places.open.size() + 1, 512));
    places.keys.assign(slots, ShapePlace{});
    places.values.assign(slots, 0);
    for (std::size_t slot = 0; slot < keys.size(); ++slot) {
        if (keys[slot].coverage != nullptr) {
            const std::size_t into = probe(places, keys[slot]);
            places.keys[into] = keys[slot];
            places.values[into] = values[slot];
        }
    }
}

}  // namespace

OpenPixels* findShapePlace(ShapePlaces& places, const ShapePlace& key, std::size_t most) {
    if (!places.keys.empty()) {
        const std::size_t slot = probe(places, key);
        if (places.keys[slot].coverage != nullptr) {
            return &places.open[places.values[slot]];
        }
    }
    if (places.open.size() >= most) {
        return nullptr;
    }
    // Counts the entry about to be added: of 1,024 slots the 512th entry still fits, and the 513th
    // grows the table. An empty table grows here too, before its first probe.
    if (2 * (places.open.size() + 1) > places.keys.size()) {
        grow(places);
    }
    // Probed afresh, since growing may have moved the free slot.
    const std::size_t slot = probe(places, key);
    places.keys[slot] = key;
    places.values[slot] = static_cast<std::uint32_t>(places.open.size());
    return &places.open.emplace_back();
}

ShapeMemory makeShapeMemory(std::size_t most_places, std::size_t most_pixels) {
    // Filled member by member, never by designated initialisers: when the vector's allocation
    // is refused, g++ 12 frees the shape table, built first, twice (doc/architecture.md).
    ShapeMemory memory;
    memory.recent.resize(std::size_t{1} << kRecentPlaceBits);
    memory.most_places = most_places;
    memory.most_pixels = most_pixels;
    return memory;
}

OpenPixels* lookUpOpenPixels(ShapeMemory& memory, const ShapePlace& key,
                             ShapeMemory::Recent& recent) {
    OpenPixels* open = findShapePlace(memory.places, key, memory.most_places);
    if (open == nullptr || memory.pixels_gathered >= memory.most_pixels) {
        // Past the bounds, only the places already painted are remembered.
        if (open == nullptr || !open->known) {
            return nullptr;
        }
    }
    // Reached only on success, so a refused key does not displace the recent place.
    recent = {key, open};
    return recent.open;
}

}  // namespace loopfinder
