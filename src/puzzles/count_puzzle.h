#pragma once
// count_puzzle: nine weighted pieces around the puzzle node's origin; any two
// may trade places, until the pieces on the row through the origin (local
// y = 0) and those on the column through it (local x = 0) each weigh 11.
#include "puzzles/piece_puzzle.h"

namespace lk {

class BehaviourRegistry;

class count_puzzle final : public PiecePuzzle<count_puzzle> {
public:
    static constexpr const char* kClassName = "count_puzzle";
    static constexpr bool kHasAdjacency = false;
    static constexpr int kTarget = 11;

    count_puzzle() {
        total_objects = 9;
        seen_val = 1;
        saw_another_hint = 0;
        iobj_remove = 2;
    }

    static const puzzle_search::AdjacencyTable& adjacency() {
        static const puzzle_search::AdjacencyTable none;
        return none;
    }

    void click_fun() override;

    static void register_class(BehaviourRegistry& reg);

protected:
    // The scene weighs its pieces; only a piece without a Property gets one.
    bool collider_for_every_piece() const override { return false; }
    bool run_test() override;
};

} // namespace lk
