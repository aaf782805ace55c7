/*
 * Gathers what a check can say about a layout written in a scene. check_layout_links tests the
 * neighbour table and appends plain messages, report_layout ties such messages to the puzzle's
 * node, and prove_layout adds a finding when the search of home_solution() has ruled out the
 * target.
 */
#include "puzzles/layout_puzzle.h"

#include <algorithm>

namespace lk {

void check_layout_links(const puzzle_search::AdjacencyTable& links, int pieces, bool need_symmetric,
                        std::vector<std::string>& out) {
    const std::string n = std::to_string(pieces);
    if (links.size() != static_cast<size_t>(pieces)) {
        out.push_back("links holds " + std::to_string(links.size()) + " lists for " + n +
                      " pieces; it needs one list per slot");
        // The loops below read element k as slot k + 1, which means nothing when the list count is
        // wrong.
        return;
    }
    bool in_range = true;
    for (size_t k = 0; k < links.size(); ++k)
        for (int to : links[k]) {
            const std::string at = "links[" + std::to_string(k) + "] (slot " + std::to_string(k + 1) + ")";
            if (to < 1 || to > pieces) {
                out.push_back(at + " names slot " + std::to_string(to) + ", outside 1 to " + n);
                in_range = false;
            } else if (static_cast<size_t>(to) == k + 1) {
                out.push_back(at + " names its own slot");
            }
        }
    // The pass below indexes links[to - 1], so it needs entries within 1 to pieces. With links
    // {{2}, {}} slot 1 lists slot 2, links[1] is empty, and the missing way back is reported.
    if (!need_symmetric || !in_range) return;
    for (size_t k = 0; k < links.size(); ++k)
        for (int to : links[k]) {
            const auto& back = links[static_cast<size_t>(to - 1)];
            if (std::find(back.begin(), back.end(), static_cast<int>(k + 1)) == back.end())
                out.push_back("links: slot " + std::to_string(k + 1) + " lists slot " + std::to_string(to) +
                              " but slot " + std::to_string(to) + " does not list slot " + std::to_string(k + 1));
        }
}

void report_layout(const PiecePuzzleCore& p, std::vector<std::string> faults, Findings& out) {
    for (auto& f : faults) out.push_back({p.node(), std::move(f)});
}

void prove_layout(const PiecePuzzleCore& p, const char* unreachable, Findings& out) {
    // A layout with faults gets no search.
    const puzzle_search::Result* r = p.home_solution();
    // Only an exhausted search proves the target out of reach; one that gave up leaves exhausted
    // false and adds nothing here.
    if (r && r->exhausted && !r->found) out.push_back({p.node(), unreachable});
}

} // namespace lk
