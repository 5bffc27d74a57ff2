#include "names/edge_intake.h"

namespace loopfinder::names {
namespace {

void addHeld(EdgeIntake& intake) {
    const HeldEdge& next = intake.held[intake.added++ % kEdgesHeld];
    // Lists give a node's edges one after the other: the first name is looked up once a node.
    if (!next.same_from || intake.from_id == 0) {
        intake.from_id = addNode(*intake.graph, next.from, next.from_hash);
    }
    addEdgeBetween(*intake.graph, intake.from_id, addNode(*intake.graph, next.to, next.to_hash),
                   next.line);
}

}  // namespace

void startIntake(EdgeIntake& intake, NamedGraph& graph) {
    intake.graph = &graph;
    intake.taken = 0;
    intake.added = 0;
    intake.from_id = 0;
}

void takeEdge(EdgeIntake& intake, std::string_view from, std::string_view to, std::size_t line) {
    if (intake.taken - intake.added == kEdgesHeld - 1) {
        addHeld(intake);
    }
    HeldEdge& held = intake.held[intake.taken % kEdgesHeld];
    held.same_from = intake.taken > 0 && intake.held[(intake.taken - 1) % kEdgesHeld].from == from;
    held.from = from;
    held.to = to;
    held.line = line;
    if (!held.same_from) {
        held.from_hash = nameHash(from);
        prefetchSlot(*intake.graph, held.from_hash);
    }
    held.to_hash = nameHash(to);
    prefetchSlot(*intake.graph, held.to_hash);
    ++intake.taken;
    // Halfway, the slot has come: the entry it holds is asked for next.
    if (intake.taken - intake.added > kEdgesHeld / 2) {
        const HeldEdge& halfway = intake.held[(intake.taken - kEdgesHeld / 2 - 1) % kEdgesHeld];
        if (!halfway.same_from) {
            prefetchEntry(*intake.graph, halfway.from_hash);
        }
        prefetchEntry(*intake.graph, halfway.to_hash);
    }
}

void finishIntake(EdgeIntake& intake) {
    while (intake.added < intake.taken) {
        addHeld(intake);
    }
}

}  // namespace loopfinder::names
