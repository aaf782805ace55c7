// swap_empty through real presses on the headless back end.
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
    int val(int i) { return node(piece(i))->get<Property>()->val; }
};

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
    EXPECT_EQ(SE::state.mclip1, node(piece(1)));
    EXPECT_EQ(SE::state.mclip2, nullptr);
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
    EXPECT_EQ(SE::state.mclip1, node(piece(6)));
    EXPECT_EQ(SE::state.mclip2, nullptr);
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
    EXPECT_EQ(SE::state.mclip1, node(piece(3))); // b5 came within the pause
    EXPECT_EQ(SE::state.mclip2, nullptr);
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
    EXPECT_EQ(SE::state.mclip1, node(piece(6)));
    EXPECT_GT(node(piece(6))->local_scale().x, 1.01f);
    script("click zoom_container/zoom_close\nwait 0.3");
    EXPECT_EQ(SE::state.mclip1, nullptr);
    EXPECT_EQ(node(piece(13))->get<Property>()->pro, 0);
    EXPECT_EQ(node(piece(12))->get<Property>()->pro, 1);
}

} // namespace
} // namespace lk::test
