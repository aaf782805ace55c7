#pragma once
// Whether the game can be won, read from its graph: what is needed and never
// given, what never shows, rooms nobody reaches, items used up before a later
// use, and the end page out of reach. Each finding names the node involved.
#include "plan/game_graph.h"

namespace lk::plan {

Findings winnability(const GameGraph& g, const Node& root);

} // namespace lk::plan
