#pragma once
// Swap puzzles: piece puzzles in which two pieces trade places only when their
// slots are neighbours, until every piece sits in its target slot. The four
// classes behave alike and differ in their fixed data only.
#include <string>
#include <vector>

#include "platform/log.h"
#include "puzzles/piece_puzzle.h"

namespace lk {

class BehaviourRegistry;

// Fixed data of one swap puzzle class.
struct SwapData {
    int total_objects;
    int seen_val;
    int saw_another_hint;
    int iobj_remove;
    std::vector<int> ans_arr;               // target slot of "b1".."bN" (entries past N unused)
    puzzle_search::AdjacencyTable main_arr; // element k: the slots slot k may exchange with
};

template <class P>
puzzle_search::Result swap_solution();

template <class Self>
class SwapPuzzle : public PiecePuzzle<Self> {
public:
    static constexpr bool kHasAdjacency = true;

    SwapPuzzle() {
        const SwapData& d = Self::data();
        this->total_objects = d.total_objects;
        this->seen_val = d.seen_val;
        this->saw_another_hint = d.saw_another_hint;
        this->iobj_remove = d.iobj_remove;
        this->ans_arr = d.ans_arr;
    }

    // The class's own table and test, also used by the solvability search.
    static const puzzle_search::AdjacencyTable& adjacency() { return Self::data().main_arr; }
    static int matches(const puzzle_search::Arrangement& vals) {
        const auto& ans = Self::data().ans_arr;
        int count = 0;
        for (size_t i = 0; i < vals.size() && i < ans.size(); ++i)
            if (vals[i] == ans[i]) ++count;
        return count;
    }
    static bool passes(const puzzle_search::Arrangement& vals) { return matches(vals) >= Self::data().total_objects; }
    // Fixed data, so one search per class and run is enough.
    static const puzzle_search::Result& solution() {
        static const puzzle_search::Result r = swap_solution<Self>();
        return r;
    }
    const puzzle_search::Result* home_solution() const override { return &solution(); }

protected:
    bool uses_adjacency() const override { return true; }
    bool run_test() override {
        puzzle_search::Arrangement vals = this->piece_vals();
        std::string text;
        for (int v : vals) text += std::to_string(v) + ",";
        int count = matches(vals);
        this->log().info(text);
        this->log().info("cnt..." + std::to_string(count));
        return count >= this->total_objects;
    }
};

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

// Fewest valid moves from the home arrangement to a passing one.
template <class P>
puzzle_search::Result swap_solution() {
    const auto& table = P::adjacency();
    return puzzle_search::fewest_moves(
        puzzle_search::home(P::data().total_objects),
        [&table](const puzzle_search::Arrangement& a, std::vector<puzzle_search::Move>& out) {
            puzzle_search::swap_moves(table, a, out);
        },
        [](const puzzle_search::Arrangement& a) { return P::passes(a); });
}

} // namespace lk
