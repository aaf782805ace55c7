#pragma once
// The game graph: every step the scene's behaviours declare, with the place
// each step needs (its room or view, and whatever must show it first), and
// which of them a player can reach from the title. `latchkey check` reads
// winnability from it and `latchkey map` draws it.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/game_plan.h"
#include "platform/registry.h"

namespace lk::plan {

struct GameGraph {
    std::vector<Step> steps;   // needs include each step's place
    std::vector<bool> reachable; // by step
    std::set<Fact> available;  // what the reachable steps give
    std::vector<Note> notes;
    // Nodes hidden until a fact holds, with those facts (any one shows the node).
    std::map<const Node*, std::vector<Fact>> reveals;
    bool has_title = false;

    // The steps that give a fact.
    std::vector<int> givers(const Fact& f) const;
    // Whether a fact holds once the steps reachable without `skipped` are done.
    static bool holds(const Fact& f, const std::set<Fact>& given, const std::map<const Node*, std::vector<Fact>>& reveals);
};

// Declares and connects the steps of a loaded scene tree.
GameGraph build_game_graph(const BehaviourRegistry& reg, const Node& root);

// The facts the reachable steps give when the step `skipped` (an index, or
// -1 for none) is never taken; `reached` gets which steps are reachable.
std::set<Fact> reach(const GameGraph& g, int skipped, std::vector<bool>* reached = nullptr);

// A fact in the designer's words: "item 7", "the clue of zoom4", "Bg2".
std::string describe(const Fact& f);

} // namespace lk::plan
