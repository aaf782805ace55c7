// swap_empty through real presses on the headless back end.
#include <algorithm>

#include "backends/headless/headless_app.h"
#include "puzzles/property.h"
#include "puzzles/swap_empty.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

using SE = swap_empty;

class SwapEmptyScene : public SceneTest {
protected:
    SwapEmptyScene() : SceneTest("puzzles_empty") {}
    static std::string piece(int i) { return "zoom_container/zoom5/puzzle/b" + std::to_string(i); }
    void open() { script("click Bg1/zoom5"); }
    void close() { script("click zoom_container/zoom_close\nwait 0.3"); }
    int val(int i) { return node(piece(i))->get<Property>()->val; }
    // One valid move as a player makes it: select the piece unless it is
    // still selected, press the empty place, wait for the check.
    void play_move(const puzzle_search::Move& m, const std::string& wait = "0.35") {
        std::string lines;
        if (part<PieceState<SE>>().mclip1 != node(piece(m.first))) lines += "click " + piece(m.first) + "\n";
        script(lines + "click " + piece(m.second) + "\nwait " + wait);
    }
};

// The stored fewest moves from home: the search with the class's own table,
// move rule and test finds as many; each step of the path is a move the game
// offers, and it ends passing.
TEST(SwapEmptyData, FewestMovesFromHome) {
    const puzzle_search::Result& r = SE::solution();
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.moves, 78);
    const puzzle_search::Result searched = SE::search_solution();
    ASSERT_TRUE(searched.found);
    EXPECT_EQ(searched.moves, r.moves);
    ASSERT_EQ(r.path.size(), 78u);
    puzzle_search::Arrangement a = puzzle_search::home(18);
    std::vector<puzzle_search::Move> offered;
    for (const puzzle_search::Move& m : r.path) {
        offered.clear();
        SE::moves(a, offered);
        EXPECT_NE(std::find(offered.begin(), offered.end(), m), offered.end()) << m.first << " -> " << m.second;
        puzzle_search::apply(a, m);
        if (&m != &r.path.back()) {
            EXPECT_FALSE(SE::passes(a));
        }
    }
    EXPECT_TRUE(SE::passes(a));
    EXPECT_EQ(&SE::solution(), &r); // made once
}

TEST(SwapEmptyData, TableAndTest) {
    EXPECT_TRUE(puzzle_search::symmetric(SE::adjacency(), 18));
    puzzle_search::Arrangement home = puzzle_search::home(18);
    EXPECT_EQ(SE::count(home), 5);
    EXPECT_FALSE(SE::passes(home));
    // Pairs in either order; the empty places back on the ring.
    EXPECT_TRUE(SE::passes({2, 3, 1, 6, 4, 8, 11, 12, 5, 7, 9, 10, 13, 14, 15, 16, 17, 18}));
    EXPECT_TRUE(SE::passes({3, 2, 6, 1, 8, 4, 12, 11, 7, 5, 10, 9, 18, 17, 16, 15, 14, 13}));
    EXPECT_EQ(SE::count({3, 2, 6, 1, 8, 4, 12, 11, 7, 5, 10, 13, 9, 17, 16, 15, 14, 18}), 11);
    std::vector<puzzle_search::Move> m;
    SE::moves(home, m);
    // From home only the four arm ends next to the ring move, each to its ring slot.
    EXPECT_EQ(m, (std::vector<puzzle_search::Move>{{1, 17}, {6, 16}, {8, 14}, {12, 18}}));
}

TEST_F(SwapEmptyScene, SelectedPieceWalksAndStaysSelected) {
    play();
    open();
    script(R"(
        click zoom_container/zoom5/puzzle/b1
        expect sound clk_snd
        expect order zoom_container/zoom5/puzzle/b1 15
        click zoom_container/zoom5/puzzle/b17
        expect sound move_btn_snd
        expect state swap_empty.move false
        wait 0.3
        expect log "ans...17,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,1,18,"
        expect log "cnt...4"
        expect state swap_empty.move true
        expect local zoom_container/zoom5/puzzle/b1 position 180 -120 0
        expect local zoom_container/zoom5/puzzle/b17 position -300 120 0
        expect order zoom_container/zoom5/puzzle/b17 15
    )");
    EXPECT_EQ(part<PieceState<SE>>().mclip1, node(piece(1)));
    EXPECT_EQ(part<PieceState<SE>>().mclip2, nullptr);
    float s0 = node(piece(1))->local_scale().x;
    script("wait 0.2");
    EXPECT_NE(node(piece(1))->local_scale().x, s0); // still pulsing
    // On to slot 16.
    script("click zoom_container/zoom5/puzzle/b16\nwait 0.35");
    EXPECT_EQ(val(1), 16);
    // Back to slot 17 through the empty place b16 left there, then out to slot 1.
    script("click zoom_container/zoom5/puzzle/b16\nwait 0.35");
    EXPECT_EQ(val(1), 17);
    EXPECT_EQ(val(16), 16);
    script("click zoom_container/zoom5/puzzle/b17\nwait 0.35");
    EXPECT_EQ(val(1), 1);
    EXPECT_EQ(val(17), 17);
    EXPECT_FALSE(logged("hint_false"));
}

TEST_F(SwapEmptyScene, EmptyPlaceWithNothingSelectedIsIgnored) {
    play();
    open();
    script(R"(
        click zoom_container/zoom5/puzzle/b13
        wait 0.1
        expect state swap_empty.move true
        click zoom_container/zoom5/plate
        click zoom_container/zoom5/puzzle/b6
        expect sound clk_snd
    )");
    EXPECT_EQ(part<PieceState<SE>>().mclip1, node(piece(6)));
    EXPECT_EQ(part<PieceState<SE>>().mclip2, nullptr);
}

TEST_F(SwapEmptyScene, WrongMoveKeepsTheSelectionAndPauses) {
    play();
    open();
    int shakes = game->platform().app().vibrations();
    script(R"(
        click zoom_container/zoom5/puzzle/b3
        click zoom_container/zoom5/puzzle/b17
        expect sound wrong_clk_snd
        expect state swap_empty.move false
        wait 0.3
        click zoom_container/zoom5/puzzle/b5
        wait 0.3
        expect state swap_empty.move true
    )");
    EXPECT_EQ(game->platform().app().vibrations(), shakes + 1);
    EXPECT_EQ(part<PieceState<SE>>().mclip1, node(piece(3))); // b5 came within the pause
    EXPECT_EQ(part<PieceState<SE>>().mclip2, nullptr);
    EXPECT_EQ(val(3), 3);
    // A new selection stops the old pulse at its recorded scale.
    script(R"(
        click zoom_container/zoom5/puzzle/b5
        wait 0.2
        click zoom_container/zoom5/puzzle/b6
        expect local zoom_container/zoom5/puzzle/b5 scale 1 1 0
        wait 0.2
        expect local zoom_container/zoom5/puzzle/b5 scale 1 1 0
    )");
    EXPECT_EQ(part<PieceState<SE>>().mclip1, node(piece(6)));
    EXPECT_GT(node(piece(6))->local_scale().x, 1.01f);
    script("click zoom_container/zoom_close\nwait 0.3");
    EXPECT_EQ(part<PieceState<SE>>().mclip1, nullptr);
    EXPECT_EQ(node(piece(13))->get<Property>()->pro, 0);
    EXPECT_EQ(node(piece(12))->get<Property>()->pro, 1);
}

// Without the clue the passing arrangement only logs "hint_false"; presses go
// on, and the next move runs the check again.
TEST_F(SwapEmptyScene, PassingWithoutTheClueWaitsForIt) {
    play();
    open();
    const auto& path = SE::solution().path;
    for (const auto& m : path) play_move(m);
    script(R"(
        expect log "cnt...12"
        expect log "hint_false"
        expect no-log "sucesss"
        expect state code_arr[5] false
        expect state swap_empty.move true
    )");
    // The last piece steps back out, and in again: both checked, neither solves.
    const puzzle_search::Move& last = path.back();
    play_move({last.first, last.second});
    play_move({last.first, last.second});
    script(R"(
        expect log "cnt...11"
        expect log "cnt...12"
        expect log "hint_false"
        expect no-log "sucesss"
    )");
}

// A full solve by presses: the clue is seen first in view 7, item 15 is held;
// the solve uses it up and the view closes for good.
TEST_F(SwapEmptyScene, SolvingAlongTheShortestPath) {
    resume_with({15});
    script(R"(
        click Bg1/zoom7
        expect state seen_arr[5] true
        click zoom_container/zoom_close
        wait 0.3
    )");
    open();
    std::vector<puzzle_search::Move> path = SE::solution().path;
    const puzzle_search::Move last = path.back();
    path.pop_back();
    for (const auto& m : path) play_move(m);
    script("expect no-log \"sucesss\"\nexpect no-log \"hint_false\"");
    int before = saves();
    play_move(last, "0.3");
    script(R"(
        expect log "cnt...12"
        expect log "sucesss"
        expect state code_arr[5] true
        expect state swap_empty.move false
        expect state mouse_enabled false
        expect state zoom true
    )");
    EXPECT_EQ(saves() - before, 2); // the solve, then the item's removal
    EXPECT_LT(gs().inv_arr.index_of(15), 0);
    script(R"(
        wait 0.3
        expect state zoom false
        expect sound Dooropen_snd
        expect inactive zoom_container/zoom5
        expect active Bg1/zoom5/object
        expect state mouse_enabled true
    )");
    EXPECT_EQ(part<PieceState<SE>>().mclip1, nullptr);
    for (int i = 1; i <= 18; ++i) EXPECT_EQ(val(i), i); // the view's reset on closing
}

// Closing the view while a move's check is due cancels that check; on the
// next opening the pieces are home and moves are accepted again. A refused
// move's pause still ends while the view is closed.
TEST_F(SwapEmptyScene, ClosingDuringAMoveResetsAndReopensResponsive) {
    play();
    open();
    script(R"(
        click zoom_container/zoom5/puzzle/b6
        click zoom_container/zoom5/puzzle/b16
        expect state swap_empty.move false
        click zoom_container/zoom_close
        wait 0.6
        expect no-log "ans...1,2,3,4,5,16,7,8,9,10,11,12,13,14,15,6,17,18,"
        expect state swap_empty.move false
    )");
    for (int i = 1; i <= 18; ++i) EXPECT_EQ(val(i), i);
    EXPECT_EQ(part<PieceState<SE>>().mclip1, nullptr);
    EXPECT_EQ(part<PieceState<SE>>().mclip2, nullptr);
    for (int i : {6, 16}) {
        const Property* p = node(piece(i))->get<Property>();
        EXPECT_EQ(node(piece(i))->local_position().x, p->position.x);
        EXPECT_EQ(node(piece(i))->local_position().y, p->position.y);
    }
    open();
    script(R"(
        expect state swap_empty.move true
        click zoom_container/zoom5/puzzle/b6
        click zoom_container/zoom5/puzzle/b16
        wait 0.35
        expect log "ans...1,2,3,4,5,16,7,8,9,10,11,12,13,14,15,6,17,18,"
        expect state swap_empty.move true
    )");
    // A refused move, then closing within its pause.
    script(R"(
        click zoom_container/zoom5/puzzle/b3
        click zoom_container/zoom5/puzzle/b13
        expect sound wrong_clk_snd
        click zoom_container/zoom_close
        wait 0.6
        expect state swap_empty.move true
    )");
    open();
    script("click zoom_container/zoom5/puzzle/b12\nclick zoom_container/zoom5/puzzle/b18\nwait 0.35");
    EXPECT_EQ(val(12), 18);
}

} // namespace
} // namespace lk::test
