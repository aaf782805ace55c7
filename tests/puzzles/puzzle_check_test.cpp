// What `latchkey check` reports about piece puzzles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "platform/registry.h"
#include "puzzles/piece_puzzle.h"

namespace lk::test {
namespace {

// Runs the scene check on test scenes and compares what it says about piece puzzles, as path and
// message, with complete expected lists. This helper loads a folder, drops findings on nodes
// without a PiecePuzzleCore and sorts the rest, so tests do not depend on the order of reporting.
// One test uses it on a faulty and a sound scene; the other reads the fewest-move notes directly
// and then uses it to show that the same scenes have no faults. A scene that does not load fails
// the expectation and yields an empty list.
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
    // Sorted like the findings, so new entries can be added above in any order. As these are
    // vectors, a message reported twice would fail the comparison.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(puzzle_findings("puzzles/broken"), expected);
    // The sound scene must stay silent, which guards against a check that reports too much.
    EXPECT_EQ(puzzle_findings("puzzles"), std::vector<std::string>{});
}

// The fewest-move figures `latchkey check` prints as notes, beside no fault.
TEST(PuzzleCheck, NotesTheFewestMovesOfEachPuzzle) {
    struct Case {
        std::string folder;
        std::vector<std::string> notes;
    };
    const std::string line = ": fewest moves from the home arrangement to a solve: ";
    // The notes are compared without being sorted here, so they must be written in text order:
    // zoom11 and zoom12 come before zoom3, because the character 1 sorts before 3.
    const Case cases[] = {
        {"puzzles",
         {"zoom_container/zoom11/puzzle" + line + "11", "zoom_container/zoom12/puzzle" + line + "7",
          "zoom_container/zoom3/puzzle" + line + "7", "zoom_container/zoom8/puzzle" + line + "10"}},
        {"puzzles_empty",
         {"zoom_container/zoom4/puzzle" + line + "22", "zoom_container/zoom5/puzzle" + line + "78",
          "zoom_container/zoom6/puzzle" + line + "14"}},
        {"puzzles_layout", {"zoom_container/zoom2/puzzle" + line + "4", "zoom_container/zoom4/puzzle" + line + "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        auto result = load_scene(std::string(LK_TEST_DATA) + "/" + c.folder, game_registry());
        ASSERT_TRUE(result.ok());
        std::vector<std::string> got;
        for (const Finding& f : puzzle_notes(*result.scene->root)) got.push_back(f.node->path() + ": " + f.message);
        // Puts the notes in the same text order as the lists above.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.notes);
        EXPECT_EQ(puzzle_findings(c.folder), std::vector<std::string>{});
    }
}

} // namespace
} // namespace lk::test
