#include "puzzles/swap_puzzles.h"

#include <algorithm>

#include "platform/registry.h"

namespace lk {

// Element 0 of each table stands for the unused placeholder; lists past N
// are never consulted and are left out.
const SwapData& Swap_Puzzle::data() {
    static const SwapData d{0, 0, 0, 0, {}, {{}}};
    return d;
}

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

int swap_matches(const puzzle_search::Arrangement& vals, const std::vector<int>& ans) {
    int count = 0;
    for (size_t i = 0; i < vals.size() && i < ans.size(); ++i)
        if (vals[i] == ans[i]) ++count;
    return count;
}

std::vector<std::string> swap_layout_faults(const SwapData& d) {
    std::vector<std::string> out;
    const int n = d.total_objects;
    const int most = PiecePuzzleCore::kMaxLayoutPieces;
    if (n < 2 || n > most) {
        out.push_back("total_objects " + std::to_string(n) + " is outside 2 to " + std::to_string(most));
        return out;
    }
    puzzle_search::AdjacencyTable links(d.main_arr.begin() + (d.main_arr.empty() ? 0 : 1), d.main_arr.end());
    check_layout_links(links, n, true, out);
    if (d.ans_arr.size() < static_cast<size_t>(n)) {
        out.push_back("ans_arr holds " + std::to_string(d.ans_arr.size()) + " target slots for " + std::to_string(n) +
                      " pieces");
        return out;
    }
    std::vector<bool> taken(static_cast<size_t>(n) + 1, false);
    for (int i = 0; i < n; ++i) {
        const int slot = d.ans_arr[static_cast<size_t>(i)];
        const std::string at = "ans_arr[" + std::to_string(i) + "] (piece \"b" + std::to_string(i + 1) + "\")";
        if (slot < 1 || slot > n)
            out.push_back(at + " names slot " + std::to_string(slot) + ", outside 1 to " + std::to_string(n));
        else if (taken[static_cast<size_t>(slot)])
            out.push_back(at + " names slot " + std::to_string(slot) + ", the target of another piece");
        else
            taken[static_cast<size_t>(slot)] = true;
    }
    return out;
}

puzzle_search::Result swap_layout_solution(const SwapData& d) {
    const auto& table = d.main_arr;
    const int n = d.total_objects;
    return puzzle_search::fewest_moves(
        puzzle_search::home(n),
        [&table](const puzzle_search::Arrangement& a, std::vector<puzzle_search::Move>& out) {
            puzzle_search::swap_moves(table, a, out);
        },
        [&d, n](const puzzle_search::Arrangement& a) { return swap_matches(a, d.ans_arr) >= n; },
        PiecePuzzleCore::kLayoutSearchStates);
}

const puzzle_search::Result& cached_swap_solution(const SwapData& d) {
    // Only the first N targets take part in the test.
    const size_t used = std::min(d.ans_arr.size(), static_cast<size_t>(std::max(d.total_objects, 0)));
    std::string key = "swap:";
    puzzle_search::add_to_key(key, d.total_objects);
    puzzle_search::add_to_key(key, std::vector<int>(d.ans_arr.begin(), d.ans_arr.begin() + static_cast<long>(used)));
    puzzle_search::add_to_key(key, d.main_arr);
    return puzzle_search::cached(key, [&d] { return swap_layout_solution(d); });
}

void check_swap_layout(const Node* self, const SwapData& d, Findings& out) {
    std::vector<std::string> faults = swap_layout_faults(d);
    for (auto& f : faults) out.push_back({self, std::move(f)});
    if (!faults.empty()) return;
    const puzzle_search::Result& r = cached_swap_solution(d);
    if (r.exhausted && !r.found)
        out.push_back({self, std::string("the pieces cannot reach their target slots from the home arrangement")});
}

namespace {

template <class P>
void add(BehaviourRegistry& reg, const char* summary) {
    register_piece_puzzle<P>(reg, summary, [](const P& p, Findings& out) { check_swap_layout(p.node(), p.layout(), out); })
        .template setting<puzzle_search::AdjacencyTable>("links", &P::links);
}

} // namespace

void Swap_Puzzle::register_class(BehaviourRegistry& reg) {
    add<Swap_Puzzle>(reg, "Swap puzzle of a layout the scene writes: total_objects pieces, links between slots "
                          "and each piece's target slot in ans_arr.");
}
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
