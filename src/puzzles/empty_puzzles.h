#pragma once
// Empty-slot puzzles: one piece is the gap; a press slides a piece into it
// when the piece's slot lists the gap's slot. `empty1` wins when three groups
// of three pieces stand on their slot sets, `empty2` when every piece, the
// gap included, stands on its own target slot.
#include <algorithm>
#include <string>
#include <vector>

#include "puzzles/piece_puzzle.h"

namespace lk {

class BehaviourRegistry;

// Fixed data of one empty-slot puzzle class.
struct EmptyData {
    int total_objects;
    int empty_val; // k of the piece "b<k>" that is the gap
    int seen_val;
    int iobj_remove;
    std::vector<int> ans_arr;
    puzzle_search::AdjacencyTable main_arr; // element k: the slots from which slot k may slide into the gap
};

template <class P>
puzzle_search::Result empty_solution();

template <class Self>
class EmptyPuzzle : public PiecePuzzle<Self> {
public:
    static constexpr bool kHasAdjacency = true;
    static constexpr double kRefusedPause = 0.5; // "move_enab_fun" after a wrong press

    int empty_val = 0;

    EmptyPuzzle() {
        const EmptyData& d = Self::data();
        this->total_objects = d.total_objects;
        this->seen_val = d.seen_val;
        this->saw_another_hint = 0;
        this->iobj_remove = d.iobj_remove;
        this->ans_arr = d.ans_arr;
        empty_val = d.empty_val;
    }

    // The class's own table, moves and test, also used by the solvability search.
    static const puzzle_search::AdjacencyTable& adjacency() { return Self::data().main_arr; }
    static bool allowed(int from, int gap) {
        const auto& t = adjacency();
        if (from < 0 || static_cast<size_t>(from) >= t.size()) return false;
        const auto& l = t[static_cast<size_t>(from)];
        return std::find(l.begin(), l.end(), gap) != l.end();
    }
    // The presses that slide a piece: piece p, then the gap it moves into.
    static void moves(const puzzle_search::Arrangement& a, std::vector<puzzle_search::Move>& out) {
        const int e = Self::data().empty_val;
        if (e < 1 || static_cast<size_t>(e) > a.size()) return;
        const int gap = a[static_cast<size_t>(e - 1)];
        for (int p = 1; p <= static_cast<int>(a.size()); ++p)
            if (p != e && allowed(a[static_cast<size_t>(p - 1)], gap)) out.push_back({p, e});
    }
    static bool passes(const puzzle_search::Arrangement& vals) { return Self::count(vals) >= Self::kPassAt; }
    // Fixed data, so one search per class and run is enough.
    static const puzzle_search::Result& solution() {
        static const puzzle_search::Result r = empty_solution<Self>();
        return r;
    }
    const puzzle_search::Result* home_solution() const override { return &solution(); }

    void click_fun() override;

protected:
    bool uses_adjacency() const override { return true; }
    void after_registration() override { this->cs().mclip2 = this->piece(empty_val); }
    // The gap stays in mclip2 for the whole run.
    void clear_after_check() override { this->cs().mclip1 = nullptr; }
    void clear_after_reset() override { this->cs().mclip1 = nullptr; }
    bool run_test() override;
};

class empty1 final : public EmptyPuzzle<empty1> {
public:
    static constexpr const char* kClassName = "empty1";
    static constexpr int kCounted = 9; // "b1".."b9"; the gap is not counted
    static constexpr int kPassAt = 9;
    static const EmptyData& data();
    // Pieces on their group's slot set, over "b1".."b9".
    static int count(const puzzle_search::Arrangement& vals);
    static void register_class(BehaviourRegistry& reg);
};

class empty2 final : public EmptyPuzzle<empty2> {
public:
    static constexpr const char* kClassName = "empty2";
    static constexpr int kCounted = 7; // every piece, the gap too
    static constexpr int kPassAt = 7;
    static const EmptyData& data();
    // Pieces on their own target slot (`ans_arr`).
    static int count(const puzzle_search::Arrangement& vals);
    static void register_class(BehaviourRegistry& reg);
};

// Fewest valid presses from the home arrangement to a passing one.
template <class P>
puzzle_search::Result empty_solution() {
    return puzzle_search::fewest_moves(puzzle_search::home(P::data().total_objects), &P::moves,
                                       [](const puzzle_search::Arrangement& a) { return P::passes(a); });
}

} // namespace lk
