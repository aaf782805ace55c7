#pragma once
// Swap puzzles: piece puzzles in which two pieces trade places only when their
// slots are neighbours, until every piece sits in its target slot. One kind,
// `Swap_Puzzle`, whose layout is scene settings; `Swap_Puzzle1` to
// `Swap_Puzzle4` are the same kind with a layout of their own as defaults.
#include <string>
#include <vector>

#include "platform/log.h"
#include "puzzles/piece_puzzle.h"

namespace lk {

class BehaviourRegistry;

// A swap layout and the numbers that go with it.
struct SwapData {
    int total_objects;
    int seen_val;
    int saw_another_hint;
    int iobj_remove;
    std::vector<int> ans_arr;               // target slot of "b1".."bN" (entries past N unused)
    puzzle_search::AdjacencyTable main_arr; // element k: the slots slot k may exchange with
};

// Pieces of "b1".."bN" on their target slot.
int swap_matches(const puzzle_search::Arrangement& vals, const std::vector<int>& ans);
// Faults of a layout, each a message naming the setting; none for a playable one.
std::vector<std::string> swap_layout_faults(const SwapData& d);
// Fewest valid moves from the home arrangement to a passing one, searched once
// per distinct layout (the layout must have no faults).
puzzle_search::Result swap_layout_solution(const SwapData& d);
const puzzle_search::Result& cached_swap_solution(const SwapData& d);
// What `latchkey check` reports about a swap layout, on its puzzle node.
void check_swap_layout(const Node* self, const SwapData& d, Findings& out);

template <class P>
puzzle_search::Result swap_solution() {
    return swap_layout_solution(P::data());
}

template <class Self>
class SwapPuzzle : public PiecePuzzle<Self> {
public:
    static constexpr bool kHasAdjacency = true;
    static constexpr bool kLayoutInScene = true;

    // Element k-1: the slots slot k may exchange with (main_arr without its
    // placeholder), copied into the class's main_arr at start.
    puzzle_search::AdjacencyTable links;

    SwapPuzzle() {
        const SwapData& d = Self::data();
        this->total_objects = d.total_objects;
        this->seen_val = d.seen_val;
        this->saw_another_hint = d.saw_another_hint;
        this->iobj_remove = d.iobj_remove;
        this->ans_arr = d.ans_arr;
        if (!d.main_arr.empty()) links.assign(d.main_arr.begin() + 1, d.main_arr.end());
    }

    // The default layout's table and test, also used by the solvability search.
    static const puzzle_search::AdjacencyTable& adjacency() { return Self::data().main_arr; }
    static int matches(const puzzle_search::Arrangement& vals) { return swap_matches(vals, Self::data().ans_arr); }
    static bool passes(const puzzle_search::Arrangement& vals) { return matches(vals) >= Self::data().total_objects; }
    static const puzzle_search::Result& solution() {
        static const puzzle_search::Result r = swap_solution<Self>();
        return r;
    }

    // This puzzle's layout as its settings hold it.
    SwapData layout() const {
        puzzle_search::AdjacencyTable table{{}};
        table.insert(table.end(), links.begin(), links.end());
        return {this->total_objects, this->seen_val, this->saw_another_hint, this->iobj_remove, this->ans_arr,
                std::move(table)};
    }
    const puzzle_search::Result* home_solution() const override {
        SwapData d = layout();
        return swap_layout_faults(d).empty() ? &cached_swap_solution(d) : nullptr;
    }

    void start() override {
        this->clamp_pieces();
        this->cs().main_arr = layout().main_arr;
        PiecePuzzleCore::start();
    }

protected:
    bool uses_adjacency() const override { return true; }
    bool run_test() override {
        puzzle_search::Arrangement vals = this->piece_vals();
        std::string text;
        for (int v : vals) text += std::to_string(v) + ",";
        int count = swap_matches(vals, this->ans_arr);
        this->log().info(text);
        this->log().info("cnt..." + std::to_string(count));
        return count >= this->total_objects;
    }
};

// The kind itself: no layout until the scene writes one.
class Swap_Puzzle final : public SwapPuzzle<Swap_Puzzle> {
public:
    static constexpr const char* kClassName = "Swap_Puzzle";
    static const SwapData& data();
    static void register_class(BehaviourRegistry& reg);
};

// Presets. Each keeps a class of its own so that its class-wide fields, read
// by name, stay its own.
class Swap_Puzzle1 final : public SwapPuzzle<Swap_Puzzle1> {
public:
    static constexpr const char* kClassName = "Swap_Puzzle1";
    static const SwapData& data();
    static void register_class(BehaviourRegistry& reg);
};

class Swap_Puzzle2 final : public SwapPuzzle<Swap_Puzzle2> {
public:
    static constexpr const char* kClassName = "Swap_Puzzle2";
    static const SwapData& data();
    static void register_class(BehaviourRegistry& reg);
};

class Swap_Puzzle3 final : public SwapPuzzle<Swap_Puzzle3> {
public:
    static constexpr const char* kClassName = "Swap_Puzzle3";
    static const SwapData& data();
    static void register_class(BehaviourRegistry& reg);
};

class Swap_Puzzle4 final : public SwapPuzzle<Swap_Puzzle4> {
public:
    static constexpr const char* kClassName = "Swap_Puzzle4";
    static const SwapData& data();
    static void register_class(BehaviourRegistry& reg);
};

} // namespace lk
