#pragma once
// Swap puzzles: piece puzzles in which two pieces trade places only when their
// slots are neighbours, until every piece sits in its target slot. One kind,
// `Swap_Puzzle`, whose layout is scene settings; `Swap_Puzzle1` to
// `Swap_Puzzle4` are its presets, the kind with a layout of their own.
#include <string>
#include <vector>

#include "puzzles/layout_puzzle.h"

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
    bool operator==(const SwapData&) const = default;
};

// Pieces of "b1".."bN" on their target slot.
int swap_matches(const puzzle_search::Arrangement& vals, const std::vector<int>& ans);
bool swap_passes(const SwapData& d, const puzzle_search::Arrangement& vals);
// Faults of a layout, each a message naming the setting; none for a playable one.
std::vector<std::string> swap_layout_faults(const SwapData& d);
// Fewest valid moves from the home arrangement to a passing one (the layout
// must have no faults).
puzzle_search::Result swap_layout_solution(const SwapData& d);

class Swap_Puzzle final : public LayoutPuzzle<Swap_Puzzle> {
public:
    static constexpr const char* kClassName = "Swap_Puzzle";

    // Element k-1: the slots slot k may exchange with (main_arr without its
    // placeholder), copied into the class's main_arr at start.
    puzzle_search::AdjacencyTable links;

    // An object of the preset numbered `preset` in presets().
    explicit Swap_Puzzle(int preset = 0);

    // The registered names: the kind itself without a layout, then the presets.
    static const std::vector<Preset<SwapData>>& presets();

    // This puzzle's layout as its settings hold it.
    SwapData layout() const;
    const puzzle_search::Result* home_solution() const override;

    void start() override;

    static void register_class(BehaviourRegistry& reg);

protected:
    bool run_test() override;

private:
    mutable LayoutSearch<SwapData> search_;
};

} // namespace lk
