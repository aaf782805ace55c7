#pragma once
// The game graph as a puzzle dependency chart: each reachable step at the
// earliest point a player can take it, an arrow from each step to those that
// need what it gives, the longest chain (the critical path) and the widest
// point. `to_dot` writes it for Graphviz, grouped by room.
#include <string>
#include <vector>

#include "plan/game_graph.h"

namespace lk::plan {

struct Chart {
    // By step: 1 for steps open from the start, else one more than the
    // latest of what it needs; 0 for a step the player never reaches.
    std::vector<int> level;
    // Arrows giver -> needer, each from the earliest giver of a need.
    std::vector<std::pair<int, int>> arrows;
    std::vector<int> critical; // the longest chain, first step first
    std::vector<bool> on_critical;
    std::vector<bool> dead;    // never reached, or where a finding points
    std::vector<std::string> group; // by step: the room it happens in, "" for none

    int steps = 0;   // steps a player can take
    int longest = 0; // steps on the longest chain
    int widest = 0;  // the most steps open at one level
};

// `findings` (from winnability) mark their steps as dead ends.
Chart make_chart(const GameGraph& g, const Findings& findings);

// Graphviz's dot language.
std::string to_dot(const GameGraph& g, const Chart& c, const std::string& title);

// "42 steps, longest chain 17, widest point 6".
std::string figures_line(const Chart& c);

} // namespace lk::plan
