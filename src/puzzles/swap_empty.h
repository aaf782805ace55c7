#pragma once
// swap_empty: twelve movable pieces ("b1".."b12", `pro` 1) and six empty
// places ("b13".."b18", `pro` 0) on a ring of six slots with four arms of
// three. The selected piece slides into a neighbouring empty place and stays
// selected, so it can be walked along a path; solved when the pieces stand,
// in pairs, on their target slots.
#include <string>
#include <vector>

#include "puzzles/piece_puzzle.h"

namespace lk {

class BehaviourRegistry;

class swap_empty final : public PiecePuzzle<swap_empty> {
public:
    static constexpr const char* kClassName = "swap_empty";
    static constexpr bool kHasAdjacency = true;
    static constexpr int kPieces = 18;
    static constexpr int kMovable = 12; // "b1".."b12"; the rest are empty places
    static constexpr double kRefusedPause = 0.5;

    swap_empty() {
        total_objects = kPieces;
        seen_val = 5;
        saw_another_hint = 0;
        iobj_remove = 15;
        ans_arr.assign(20, 0);
    }

    // The class's own table, moves and test, also used by the solvability search.
    static const puzzle_search::AdjacencyTable& adjacency();
    static bool allowed(int from, int to);
    // A movable piece, then the empty place it slides into.
    static void moves(const puzzle_search::Arrangement& a, std::vector<puzzle_search::Move>& out);
    // Slots that count for piece "b<i>"; none for the empty places.
    static const std::vector<int>& target_set(int i);
    // Pieces "b1".."b12" on a slot of their target set.
    static int count(const puzzle_search::Arrangement& vals);
    static bool passes(const puzzle_search::Arrangement& vals) { return count(vals) >= kMovable; }
    // Fewest valid moves from home to a passing arrangement, with one way
    // there as (movable piece, empty place) pairs; fixed data, searched once.
    // The fewest moves from home, stored: the search below found them.
    static const puzzle_search::Result& solution();
    // The search itself (a test compares it with what is stored; 1.5 s).
    static puzzle_search::Result search_solution();
    const puzzle_search::Result* home_solution() const override { return &solution(); }

    void click_fun() override;

    static void register_class(BehaviourRegistry& reg);

protected:
    bool uses_adjacency() const override { return true; }
    void after_registration() override;
    // The moved piece stays selected.
    void clear_after_check() override { cs().mclip2 = nullptr; }
    bool run_test() override;
};

} // namespace lk
