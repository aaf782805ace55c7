#pragma once
// What a search proves, in the designer's terms: the figures of the
// solution, the steps every solution passes, the dead ends, and when the
// end cannot be reached, the furthest state and what blocks it.
#include <string>
#include <vector>

#include "solve/search.h"

namespace lk {
class BehaviourRegistry;
}

namespace lk::solve {

struct Figures {
    int steps = 0, clicks = 0, drags = 0;
    std::size_t states = 0;       // distinct states (save fields and what is open)
    std::size_t save_states = 0;  // distinct save fields among them
    std::size_t actions = 0;      // actions played on copies
};
Figures figures(const SearchResult& r);

// States every explored path from the start to the end passes (the end's
// dominators), each as the step into it and its milestones; the start and
// the end left out.
std::vector<std::string> bottlenecks(const SearchResult& r);

// States from which the end can no longer be reached, proved on the
// explored graph (every state after them expanded).
std::vector<int> dead_ends(const SearchResult& r);

// The state with the most progress: most flags set, then most clicks in.
int furthest(const SearchResult& r);

// The furthest state in words, and what still blocks each unsolved thing:
// targets and the items they take, puzzles and their clues and items, doors,
// collectibles not yet in view. Replays the state's path on a new game.
std::vector<std::string> blockers(const BehaviourRegistry& registry, const std::string& scene,
                                  const SearchOptions& options, const SearchResult& r, int state);

// The labels of the steps from the start to the state.
std::vector<std::string> path_labels(const SearchResult& r, int state);

// Everything above as the text `latchkey solve` prints.
std::string report_text(const BehaviourRegistry& registry, const std::string& scene, const SearchOptions& options,
                        const SearchResult& r);

} // namespace lk::solve
