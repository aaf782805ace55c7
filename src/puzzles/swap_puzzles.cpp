#include "puzzles/swap_puzzles.h"

#include "platform/registry.h"

namespace lk {

// Element 0 of each table stands for the unused placeholder; lists past N
// are never consulted and are left out.
const SwapData& Swap_Puzzle1::data() {
    static const SwapData d{7, 3, 0, 3, {4, 5, 7, 2, 1, 3, 6},
                            {{}, {2, 6, 7}, {1, 7, 4, 3}, {2, 4}, {3, 5, 2, 6, 7}, {4, 6}, {1, 5, 4, 7}, {1, 2, 4, 6}}};
    return d;
}

const SwapData& Swap_Puzzle2::data() {
    static const SwapData d{5, 8, 9, 35, {5, 4, 3, 2, 1, 0}, {{}, {2}, {3, 1}, {2, 4}, {3, 5}, {4}}};
    return d;
}

const SwapData& Swap_Puzzle3::data() {
    static const SwapData d{6, 12, 0, 4, {6, 4, 5, 3, 1, 2}, {{}, {2, 4}, {1, 3, 5}, {2, 6}, {1, 5}, {2, 4, 6}, {5, 3}}};
    return d;
}

const SwapData& Swap_Puzzle4::data() {
    static const SwapData d{8, 11, 12, 31, {7, 6, 4, 2, 3, 8, 5, 1, 0, 0, 0, 0, 0, 0},
                            {{}, {2, 8}, {3, 1}, {2, 7}, {8, 5}, {4, 6}, {7, 5}, {3, 6, 8}, {1, 4, 7}}};
    return d;
}

namespace {

template <class P>
void check_reachable(const P& p, Findings& out) {
    const puzzle_search::Result& r = P::solution();
    if (r.exhausted && !r.found)
        out.push_back({p.node(), std::string("the pieces cannot reach their target slots from the home arrangement")});
}

template <class P>
void add(BehaviourRegistry& reg, const char* summary) {
    register_piece_puzzle<P>(reg, summary, [](const P& p, Findings& out) { check_reachable(p, out); });
}

} // namespace

void Swap_Puzzle1::register_class(BehaviourRegistry& reg) {
    add<Swap_Puzzle1>(reg, "Swap puzzle of 7 pieces: neighbours trade places until each sits in its target slot.");
}
void Swap_Puzzle2::register_class(BehaviourRegistry& reg) {
    add<Swap_Puzzle2>(reg, "Swap puzzle of 5 pieces on a line: reverse them.");
}
void Swap_Puzzle3::register_class(BehaviourRegistry& reg) {
    add<Swap_Puzzle3>(reg, "Swap puzzle of 6 pieces in two rows of three.");
}
void Swap_Puzzle4::register_class(BehaviourRegistry& reg) {
    add<Swap_Puzzle4>(reg, "Swap puzzle of 8 pieces on a ring with one cross link.");
}

} // namespace lk
