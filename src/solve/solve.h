#pragma once
// `latchkey solve` and `check --solve`: a search of the scene's game, its
// report, and the walkthrough it found.
#include <string>

#include "solve/script_writer.h"
#include "solve/search.h"

namespace lk {
class BehaviourRegistry;
}

namespace lk::solve {

struct Outcome {
    bool loaded = false;  // the scene could be loaded and started
    bool won = false;     // the end page was reached
    std::string report;   // figures, bottlenecks, dead ends; or the furthest state and its blockers
    std::string script;   // the walkthrough, when won
};

// Plays a walkthrough on a new game as the search ran it (kind and seed,
// `http` files in the prelude's folder); "" when every expectation held,
// else the runner's message.
std::string replay(const BehaviourRegistry& registry, const std::string& scene, const SearchOptions& options,
                   const std::string& script);

Outcome solve_scene(const BehaviourRegistry& registry, const std::string& scene, const SearchOptions& options = {},
                    EndCheck end_check = EndCheck::PageOfKind);

} // namespace lk::solve
