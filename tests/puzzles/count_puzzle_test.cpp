// The count puzzle on its scene: b1 (weight 3) at the origin, b2 and b3
// (4 each) on the row, b4 and b5 (2 each) on the column, b6 (6) and b7 (1)
// off both, b8 without a Property, b9 (4) at x = 0.001 just off the column.
#include "platform/components.h"
#include "puzzles/count_puzzle.h"
#include "puzzles/puzzles_fixture.h"

namespace lk::test {
namespace {

TEST_F(PuzzleScene, CountPuzzleSumsTheRowAndTheColumnExactly) {
    resume_with({2});
    open(1);
    script(R"(
        click zoom_container/zoom1/plate
        expect log "hitttt"
        expect field zoom_container/zoom1/puzzle/b1 Property.pro 3
        expect field zoom_container/zoom1/puzzle/b8 Property.pro 0
    )");
    EXPECT_EQ(part<PieceState<count_puzzle>>().mclip1, nullptr);
    EXPECT_NE(node(piece(1, 8))->get<BoxCollider>(), nullptr); // it had no Property, so it got both

    // Two pieces far apart exchange: there is no wrong move.
    script(R"(
        click zoom_container/zoom1/puzzle/b6
        expect log "hitttt"
        click zoom_container/zoom1/puzzle/b7
        expect log "hitttt"
        expect sound move_btn_snd
        wait 0.35
        expect log "cnt...11...7"
    )");
    EXPECT_FALSE(logged("hint_false"));

    // The weightless piece takes b2's place on the row, and back.
    exchange(1, 8, 2);
    script(R"(
        expect log "cnt...7...7"
        expect field zoom_container/zoom1/puzzle/b8 Property.val 2
        expect field zoom_container/zoom1/puzzle/b2 Property.val 8
        expect local zoom_container/zoom1/puzzle/b8 position -110 0 0
        expect local zoom_container/zoom1/puzzle/b2 position -110 -110 0
    )");
    exchange(1, 8, 2);
    script("expect log \"cnt...11...7\"");

    // b6 onto the column: both lines weigh 11, but the clue is not seen yet.
    exchange(1, 4, 6);
    script(R"(
        expect log "cnt...11...11"
        expect log "hint_false"
        expect no-log "sucesss"
        expect state count_puzzle.move true
    )");

    gs().seen_arr[1] = true;
    exchange(1, 7, 8);
    script(R"(
        expect log "cnt...11...11"
        expect log "sucesss"
        expect state code_arr[1] true
        wait 0.3
        expect sound Dooropen_snd
        expect inactive zoom_container/zoom1
        expect state zoom false
    )");
    EXPECT_LT(gs().inv_arr.index_of(2), 0);
}

TEST_F(PuzzleScene, CountPuzzleSolveWithoutItsItemGoesOn) {
    play();
    gs().seen_arr[1] = true;
    open(1);
    exchange(1, 4, 6);
    script(R"(
        expect log "cnt...11...11"
        expect log "sucesss"
        expect error "inventry obj remove problem....2"
        wait 0.3
        expect sound Dooropen_snd
        expect state mouse_enabled true
        expect active Bg1/zoom1/object
    )");
}

} // namespace
} // namespace lk::test
