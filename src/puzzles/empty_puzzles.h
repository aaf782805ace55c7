#pragma once
// Empty-slot puzzles: one piece is the gap; a press slides a piece into it
// when the piece's slot lists the gap's slot. One kind, `Empty_Puzzle`, whose
// layout is scene settings. Its presets: `empty1` wins when three groups of
// three pieces stand on their slot sets, `empty2` when every piece, the gap
// included, stands on its own target slot.
#include <string>
#include <vector>

#include "puzzles/layout_puzzle.h"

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
    bool operator==(const EmptyData&) const = default;
};

// Counted pieces on their target slot (or slot set).
int empty_count(const EmptyData& d, const puzzle_search::Arrangement& vals);
bool empty_passes(const EmptyData& d, const puzzle_search::Arrangement& vals);
bool empty_allowed(const puzzle_search::AdjacencyTable& t, int from, int gap);
// The presses that slide a piece: piece p, then the gap it moves into.
void empty_moves(const puzzle_search::AdjacencyTable& t, int empty_val, const puzzle_search::Arrangement& a,
                 std::vector<puzzle_search::Move>& out);
// Faults of a layout, each a message naming the setting; none for a playable one.
std::vector<std::string> empty_layout_faults(const EmptyData& d);
// Fewest valid presses from the home arrangement to a passing one (the layout
// must have no faults).
puzzle_search::Result empty_layout_solution(const EmptyData& d);

class Empty_Puzzle final : public LayoutPuzzle<Empty_Puzzle> {
public:
    static constexpr const char* kClassName = "Empty_Puzzle";
    static constexpr double kRefusedPause = 0.5; // "move_enab_fun" after a wrong press

    int empty_val = 0;
    int counted = 0;
    std::vector<std::vector<int>> ans_sets;
    // Element k-1: the slots from which slot k may slide into the gap
    // (main_arr without its placeholder), copied into main_arr at start.
    puzzle_search::AdjacencyTable links;

    // An object of the preset numbered `preset` in presets().
    explicit Empty_Puzzle(int preset = 0);

    // The registered names: the kind itself without a layout, then the presets.
    static const std::vector<Preset<EmptyData>>& presets();

    // This puzzle's layout as its settings hold it.
    EmptyData layout() const;
    const puzzle_search::Result* home_solution() const override;

    void start() override;
    void click_fun() override;

    static void register_class(BehaviourRegistry& reg);

protected:
    void after_registration() override { cs().mclip2 = piece(empty_val); }
    // The gap stays in mclip2 for the whole run.
    void clear_after_check() override { cs().mclip1 = nullptr; }
    void clear_after_reset() override { cs().mclip1 = nullptr; }
    bool run_test() override;

private:
    mutable LayoutSearch<EmptyData> search_;
};

} // namespace lk
