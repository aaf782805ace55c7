#pragma once
// The puzzles test scene: one room of hotspots and the zoom views zoom1
// (count_puzzle), zoom3 (Swap_Puzzle1), zoom8 (Swap_Puzzle2), zoom11
// (Swap_Puzzle4) and zoom12 (Swap_Puzzle3), each with its pieces.
#include <string>
#include <vector>

#include "puzzles/piece_puzzle.h"
#include "puzzles/puzzle_search.h"
#include "puzzles/property.h"
#include "puzzles/swap_puzzles.h"
#include "scene_fixture.h"

namespace lk::test {

class PuzzleScene : public SceneTest {
protected:
    PuzzleScene() : SceneTest("puzzles") {}

    static std::string piece(int zoom, int i) {
        return "zoom_container/zoom" + std::to_string(zoom) + "/puzzle/b" + std::to_string(i);
    }
    void open(int zoom) { script("click Bg1/zoom" + std::to_string(zoom)); }
    // The close button, then long enough for its input lock to pass.
    void close() { script("click zoom_container/zoom_close\nwait 0.3"); }
    // Selects the first piece and exchanges it with the second; waits for the check.
    void exchange(int zoom, int a, int b) {
        script("click " + piece(zoom, a) + "\nclick " + piece(zoom, b) + "\nwait 0.35");
    }
    void play_moves(int zoom, const std::vector<puzzle_search::Move>& path) {
        for (const auto& m : path) exchange(zoom, m.first, m.second);
    }
    int val(int zoom, int i) { return node(piece(zoom, i))->get<Property>()->val; }
    std::vector<int> vals(int zoom, int n) {
        std::vector<int> out;
        for (int i = 1; i <= n; ++i) out.push_back(val(zoom, i));
        return out;
    }
    // The class-wide state of the puzzle in zoom<n>, as its class name keeps it.
    PieceClassState& class_state(int zoom) {
        return node("zoom_container/zoom" + std::to_string(zoom) + "/puzzle")->get<PiecePuzzleCore>()->class_state();
    }
};

// The layout of a swap preset, by its class name.
inline const SwapData& swap_preset(std::string_view name) {
    const auto* p = Swap_Puzzle::find_preset(name);
    EXPECT_NE(p, nullptr) << name;
    return p ? p->layout : Swap_Puzzle::presets()[0].layout;
}

} // namespace lk::test
