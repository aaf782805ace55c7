// What `latchkey check` reports about piece puzzles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_registry.h"
#include "engine/scene_loader.h"
#include "platform/registry.h"
#include "puzzles/piece_puzzle.h"

namespace lk::test {
namespace {

std::vector<std::string> puzzle_findings(const std::string& folder) {
    auto result = load_scene(std::string(LK_TEST_DATA) + "/" + folder, game_registry());
    EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].format());
    std::vector<std::string> got;
    if (!result.ok()) return got;
    for (const Finding& f : check_scene(game_registry(), *result.scene->root))
        if (f.node && f.node->get<PiecePuzzleCore>()) got.push_back(f.node->path() + ": " + f.message);
    std::sort(got.begin(), got.end());
    return got;
}

TEST(PuzzleCheck, ReportsPiecesViewsAndSecondPuzzlesOfAClass) {
    std::vector<std::string> expected = {
        "Bg1/shelf: a piece puzzle must sit inside a zoom view \"zoom<n>\"",
        "zoom_container/zoom105/puzzle: no piece \"b3\" (a count_puzzle has 9 pieces, \"b1\" to \"b9\")",
        "zoom_container/zoom105/puzzle: piece \"b4\" has a Property but no collider, so it cannot be picked",
        "zoom_container/zoom105/puzzle: piece \"b5\" has no sprite",
        "zoom_container/zoom105/puzzle: the number of zoom view \"zoom105\" is outside 0 to 104",
        "zoom_container/zoom7/puzzle: the scene holds 2 Swap_Puzzle3 puzzles; a class serves one puzzle",
        "zoom_container/zoom9/puzzle: the scene holds 2 Swap_Puzzle3 puzzles; a class serves one puzzle",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(puzzle_findings("puzzles/broken"), expected);
    EXPECT_EQ(puzzle_findings("puzzles"), std::vector<std::string>{});
}

} // namespace
} // namespace lk::test
