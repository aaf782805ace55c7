#pragma once
// Empty-slot puzzles: one piece is the gap; a press slides a piece into it
// when the piece's slot lists the gap's slot. One kind, `Empty_Puzzle`, whose
// layout is scene settings. Its presets: `empty1` wins when three groups of
// three pieces stand on their slot sets, `empty2` when every piece, the gap
// included, stands on its own target slot.
#include <algorithm>
#include <string>
#include <vector>

#include "puzzles/piece_puzzle.h"

namespace lk {

class BehaviourRegistry;

// An empty-slot layout and the numbers that go with it.
struct EmptyData {
    int total_objects;
    int empty_val; // k of the piece "b<k>" that is the gap
    int seen_val;
    int iobj_remove;
    std::vector<int> ans_arr;
    puzzle_search::AdjacencyTable main_arr; // element k: the slots from which slot k may slide into the gap
    int counted = 0;                         // "b1".."b<counted>" take part in the test and its log line
    // When not empty, element i: the slots on which "b<i+1>" counts (ans_arr then unused).
    std::vector<std::vector<int>> ans_sets = {};
};

// Counted pieces on their target slot (or slot set).
int empty_count(const EmptyData& d, const puzzle_search::Arrangement& vals);
bool empty_allowed(const puzzle_search::AdjacencyTable& t, int from, int gap);
// The presses that slide a piece: piece p, then the gap it moves into.
void empty_moves(const puzzle_search::AdjacencyTable& t, int empty_val, const puzzle_search::Arrangement& a,
                 std::vector<puzzle_search::Move>& out);
// Faults of a layout, each a message naming the setting; none for a playable one.
std::vector<std::string> empty_layout_faults(const EmptyData& d);
// Fewest valid presses from the home arrangement to a passing one, searched
// once per distinct layout (the layout must have no faults).
puzzle_search::Result empty_layout_solution(const EmptyData& d);
const puzzle_search::Result& cached_empty_solution(const EmptyData& d);
// What `latchkey check` reports about an empty-slot layout, on its puzzle node.
void check_empty_layout(const Node* self, const EmptyData& d, Findings& out);

template <class P>
puzzle_search::Result empty_solution() {
    return empty_layout_solution(P::data());
}

template <class Self>
class EmptyPuzzle : public PiecePuzzle<Self> {
public:
    static constexpr bool kHasAdjacency = true;
    static constexpr bool kLayoutInScene = true;
    static constexpr double kRefusedPause = 0.5; // "move_enab_fun" after a wrong press

    int empty_val = 0;
    int counted = 0;
    std::vector<std::vector<int>> ans_sets;
    // Element k-1: the slots from which slot k may slide into the gap
    // (main_arr without its placeholder), copied into main_arr at start.
    puzzle_search::AdjacencyTable links;

    EmptyPuzzle() {
        const EmptyData& d = Self::data();
        this->total_objects = d.total_objects;
        this->seen_val = d.seen_val;
        this->saw_another_hint = 0;
        this->iobj_remove = d.iobj_remove;
        this->ans_arr = d.ans_arr;
        empty_val = d.empty_val;
        counted = d.counted;
        ans_sets = d.ans_sets;
        if (!d.main_arr.empty()) links.assign(d.main_arr.begin() + 1, d.main_arr.end());
    }

    // The default layout's table, moves and test, also used by the solvability search.
    static const puzzle_search::AdjacencyTable& adjacency() { return Self::data().main_arr; }
    static bool allowed(int from, int gap) { return empty_allowed(adjacency(), from, gap); }
    static void moves(const puzzle_search::Arrangement& a, std::vector<puzzle_search::Move>& out) {
        empty_moves(adjacency(), Self::data().empty_val, a, out);
    }
    static int count(const puzzle_search::Arrangement& vals) { return empty_count(Self::data(), vals); }
    static bool passes(const puzzle_search::Arrangement& vals) { return count(vals) >= Self::data().counted; }
    static const puzzle_search::Result& solution() {
        static const puzzle_search::Result r = empty_solution<Self>();
        return r;
    }

    // This puzzle's layout as its settings hold it.
    EmptyData layout() const {
        puzzle_search::AdjacencyTable table{{}};
        table.insert(table.end(), links.begin(), links.end());
        return {this->total_objects, empty_val, this->seen_val, this->iobj_remove, this->ans_arr, std::move(table),
                counted, ans_sets};
    }
    const puzzle_search::Result* home_solution() const override {
        EmptyData d = layout();
        return empty_layout_faults(d).empty() ? &cached_empty_solution(d) : nullptr;
    }

    void start() override {
        this->clamp_pieces();
        this->cs().main_arr = layout().main_arr;
        PiecePuzzleCore::start();
    }
    void click_fun() override;

protected:
    bool uses_adjacency() const override { return true; }
    void after_registration() override { this->cs().mclip2 = this->piece(empty_val); }
    // The gap stays in mclip2 for the whole run.
    void clear_after_check() override { this->cs().mclip1 = nullptr; }
    void clear_after_reset() override { this->cs().mclip1 = nullptr; }
    bool run_test() override;
};

// The kind itself: no layout until the scene writes one.
class Empty_Puzzle final : public EmptyPuzzle<Empty_Puzzle> {
public:
    static constexpr const char* kClassName = "Empty_Puzzle";
    static const EmptyData& data();
    static void register_class(BehaviourRegistry& reg);
};

// Presets, each with a class of its own so that its class-wide fields stay its own.
class empty1 final : public EmptyPuzzle<empty1> {
public:
    static constexpr const char* kClassName = "empty1";
    static const EmptyData& data();
    static void register_class(BehaviourRegistry& reg);
};

class empty2 final : public EmptyPuzzle<empty2> {
public:
    static constexpr const char* kClassName = "empty2";
    static const EmptyData& data();
    static void register_class(BehaviourRegistry& reg);
};

} // namespace lk
