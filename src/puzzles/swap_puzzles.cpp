/*
 * Holds swap layouts as data and judges them: whether a layout is well formed, whether an
 * arrangement passes, and which fewest moves solve it. An object copies a preset's numbers into
 * its settings, `layout()` gathers the settings back into a SwapData, and the fault check, the
 * search and `start()` work from that. Slots count from 1 while vectors count from 0, so main_arr
 * carries an unused element 0 that `links` leaves out.
 */
#include "puzzles/swap_puzzles.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/registry.h"

namespace lk {

// Element 0 of each table stands for the unused placeholder; lists past N
// are never consulted and are left out.
const std::vector<Preset<SwapData>>& Swap_Puzzle::presets() {
    // An object's preset number is an index into this list, so the order matters: 0, the
    // constructor's default, must stay the kind without a layout. In Swap_Puzzle1, ans_arr {4, 5,
    // 7, ...} sends "b1" to slot 4, "b2" to slot 5 and "b3" to slot 7.
    static const std::vector<Preset<SwapData>> all{
        {"Swap_Puzzle",
         "Swap puzzle of a layout the scene writes: total_objects pieces, links between slots and each piece's "
         "target slot in ans_arr.",
         {0, 0, 0, 0, {}, {{}}}},
        {"Swap_Puzzle1", "Swap puzzle of 7 pieces: neighbours trade places until each sits in its target slot.",
         {7, 3, 0, 3, {4, 5, 7, 2, 1, 3, 6},
          {{}, {2, 6, 7}, {1, 7, 4, 3}, {2, 4}, {3, 5, 2, 6, 7}, {4, 6}, {1, 5, 4, 7}, {1, 2, 4, 6}}}},
        {"Swap_Puzzle2", "Swap puzzle of 5 pieces on a line: reverse them.",
         {5, 8, 9, 35, {5, 4, 3, 2, 1, 0}, {{}, {2}, {3, 1}, {2, 4}, {3, 5}, {4}}}},
        {"Swap_Puzzle3", "Swap puzzle of 6 pieces in two rows of three.",
         {6, 12, 0, 4, {6, 4, 5, 3, 1, 2}, {{}, {2, 4}, {1, 3, 5}, {2, 6}, {1, 5}, {2, 4, 6}, {5, 3}}}},
        {"Swap_Puzzle4", "Swap puzzle of 8 pieces on a ring with one cross link.",
         {8, 11, 12, 31, {7, 6, 4, 2, 3, 8, 5, 1, 0, 0, 0, 0, 0, 0},
          {{}, {2, 8}, {3, 1}, {2, 7}, {8, 5}, {4, 6}, {7, 5}, {3, 6, 8}, {1, 4, 7}}}},
    };
    return all;
}

// Element i of both lists belongs to piece "b<i+1>". Counting stops at the shorter list, so spare
// entries of ans_arr do no harm: 1,2,3,4,5 against 5,4,3,2,1,0 gives one match, "b3".
int swap_matches(const puzzle_search::Arrangement& vals, const std::vector<int>& ans) {
    int count = 0;
    for (size_t i = 0; i < vals.size() && i < ans.size(); ++i)
        if (vals[i] == ans[i]) ++count;
    return count;
}

// With total_objects 0 this passes at once, since 0 >= 0; swap_layout_faults() reports such a
// layout.
bool swap_passes(const SwapData& d, const puzzle_search::Arrangement& vals) {
    return swap_matches(vals, d.ans_arr) >= d.total_objects;
}

std::vector<std::string> swap_layout_faults(const SwapData& d) {
    std::vector<std::string> out;
    const int n = d.total_objects;
    const int most = kMaxLayoutPieces;
    // The later checks size their loops and vectors by n, so a count out of range ends the work
    // here.
    if (n < 2 || n > most) {
        out.push_back("total_objects " + std::to_string(n) + " is outside 2 to " + std::to_string(most));
        return out;
    }
    // Drops the placeholder, so that element k-1 belongs to slot k. An empty table has no element
    // to step over.
    puzzle_search::AdjacencyTable links(d.main_arr.begin() + (d.main_arr.empty() ? 0 : 1), d.main_arr.end());
    check_layout_links(links, n, true, out);
    if (d.ans_arr.size() < static_cast<size_t>(n)) {
        out.push_back("ans_arr holds " + std::to_string(d.ans_arr.size()) + " target slots for " + std::to_string(n) +
                      " pieces");
        return out;
    }
    // Indexed by slot number, hence n + 1 elements. With n = 3 and targets {2, 2, 5}, the second
    // entry is reported as taken and the third as outside 1 to 3; the range test comes first
    // because slot 5 would index past the end.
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
    // Passed on with its placeholder still in front, so a slot number is directly the index of its
    // neighbour list.
    const auto& table = d.main_arr;
    return puzzle_search::fewest_moves(
        puzzle_search::home(d.total_objects),
        [&table](const puzzle_search::Arrangement& a, std::vector<puzzle_search::Move>& out) {
            puzzle_search::swap_moves(table, a, out);
        },
        [&d](const puzzle_search::Arrangement& a) { return swap_passes(d, a); },
        kLayoutSearchStates);
}

Swap_Puzzle::Swap_Puzzle(int preset) : LayoutPuzzle(preset) {
    // The parameter `preset` hides the inherited method of that name; `this->` reaches the method.
    const SwapData& d = this->preset().layout;
    total_objects = d.total_objects;
    seen_val = d.seen_val;
    saw_another_hint = d.saw_another_hint;
    iobj_remove = d.iobj_remove;
    ans_arr = d.ans_arr;
    if (!d.main_arr.empty()) links.assign(d.main_arr.begin() + 1, d.main_arr.end());
}

SwapData Swap_Puzzle::layout() const {
    // Undoes the constructor's cut by putting an empty element 0 in front: links {{2}, {1}} become
    // {{}, {2}, {1}}.
    puzzle_search::AdjacencyTable table{{}};
    table.insert(table.end(), links.begin(), links.end());
    return {total_objects, seen_val, saw_another_hint, iobj_remove, ans_arr, std::move(table)};
}

const puzzle_search::Result* Swap_Puzzle::home_solution() const {
    // Only the scene tools ask, so a build without them leaves the search out.
    if constexpr (!kSceneTools) {
        return nullptr;
    } else {
        SwapData d = layout();
        // The search requires a layout without faults, so a faulty one yields nullptr instead of
        // being searched.
        return swap_layout_faults(d).empty() ? &search_.of(d, swap_layout_solution) : nullptr;
    }
}

void Swap_Puzzle::start() {
    clamp_pieces();
    // The scene can set `links` after construction, so the class-wide table is filled from the
    // settings here, before the core's start runs.
    cs().main_arr = layout().main_arr;
    PiecePuzzleCore::start();
}

bool Swap_Puzzle::run_test() {
    puzzle_search::Arrangement vals = piece_vals();
    std::string text;
    for (int v : vals) text += std::to_string(v) + ",";
    // Same count and threshold as swap_passes(), so play and search agree on what is solved; the
    // count is kept for the log.
    int count = swap_matches(vals, ans_arr);
    log().info(text);
    log().info("cnt..." + std::to_string(count));
    return count >= total_objects;
}

void Swap_Puzzle::register_class(BehaviourRegistry& reg) {
    register_presets<Swap_Puzzle>(
        reg,
        [](const Swap_Puzzle& p, Findings& out) { report_layout(p, swap_layout_faults(p.layout()), out); },
        "the pieces cannot reach their target slots from the home arrangement",
        [](ClassBuilder<Swap_Puzzle>& b) { b.setting("links", &Swap_Puzzle::links, "element k-1: the slots slot k exchanges with, both ways"); });
}

} // namespace lk
