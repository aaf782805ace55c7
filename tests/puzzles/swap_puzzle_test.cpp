// The shared piece flow and the swap puzzles, driven by real presses.
#include <climits>

#include "backends/headless/headless_app.h"
#include "engine/runtime_context.h"
#include "platform/components.h"
#include "puzzles/puzzles_fixture.h"
#include "puzzles/swap_puzzles.h"

namespace lk::test {
namespace {

TEST_F(PuzzleScene, SelectionPulseThenExchange) {
    play();
    open(3);
    // A press raises the drawn order by 5 above the recorded one: sort_order stays 10 while the
    // renderer's order becomes 15.
    script(R"(
        click zoom_container/zoom3/puzzle/b1
        expect sound clk_snd
        expect field zoom_container/zoom3/puzzle/b1 Property.sort_order 10
        expect order zoom_container/zoom3/puzzle/b1 15
    )");
    auto scale_x = [&](int zoom, int i) { return node(piece(zoom, i))->local_scale().x; };
    // The pulse takes one second: at 0.5 s the scale peaks near 1.15 and at 1.0 s it is back to 1.
    // The 0.4 s after the next press falls on the following rise, so a press that stopped the
    // pulse would leave the scale at 1 and fail the check above 1.05.
    script("wait 0.5");
    EXPECT_NEAR(scale_x(3, 1), 1.15f, 0.02f);
    script("wait 0.5");
    EXPECT_NEAR(scale_x(3, 1), 1.0f, 0.02f);
    // A press on the selected piece changes nothing; the pulse goes on.
    script("click zoom_container/zoom3/puzzle/b1\nwait 0.4");
    EXPECT_EQ(class_state(3).mclip1, node(piece(3, 1)));
    EXPECT_GT(scale_x(3, 1), 1.05f);

    // b1 and b2 are neighbours, so the second press starts an exchange. The pulse has to end at
    // scale 1 before the slide, and move goes false so that the press on b3, sent while the pieces
    // are still travelling, selects nothing.
    script(R"(
        click zoom_container/zoom3/puzzle/b2
        expect sound move_btn_snd
        expect state Swap_Puzzle1.move false
        expect local zoom_container/zoom3/puzzle/b1 scale 1 1 0
        click zoom_container/zoom3/puzzle/b3
    )");
    // The check runs once the exchange has ended. The two vals cross, so b1 stands at b2's old
    // place, x -60, and b2 at x -180. An arrangement with nothing in its right place counts 0, and
    // move opens again.
    script(R"(
        wait 0.3
        expect log "2,1,3,4,5,6,7,"
        expect log "cnt...0"
        expect field zoom_container/zoom3/puzzle/b1 Property.val 2
        expect field zoom_container/zoom3/puzzle/b2 Property.val 1
        expect local zoom_container/zoom3/puzzle/b1 position -60 100 0
        expect local zoom_container/zoom3/puzzle/b2 position -180 100 0
        expect order zoom_container/zoom3/puzzle/b2 15
        expect state Swap_Puzzle1.move true
    )");
    // The press on b3 during the exchange was ignored.
    EXPECT_EQ(class_state(3).mclip1, nullptr);
    // The clue was not seen here either, but it is asked for when an arrangement passes, and a
    // count of 0 does not.
    EXPECT_FALSE(logged("hint_false"));
}

TEST_F(PuzzleScene, WrongMoveShakesAndDropsTheSelection) {
    play();
    open(3);
    int shakes = game->platform().app().vibrations();
    // b1 and b3 are not neighbours, so the second press is refused. Unlike swap_empty, which keeps
    // the selection and closes moves for a pause, this puzzle drops the selection and leaves move
    // true. The pulse is undone but the raised order is not: b1 stays at 15.
    script(R"(
        click zoom_container/zoom3/puzzle/b1
        wait 0.2
        click zoom_container/zoom3/puzzle/b3
        expect sound wrong_clk_snd
        expect local zoom_container/zoom3/puzzle/b1 scale 1 1 0
        expect order zoom_container/zoom3/puzzle/b1 15
        expect state Swap_Puzzle1.move true
    )");
    EXPECT_EQ(game->platform().app().vibrations(), shakes + 1);
    EXPECT_NE(node(".")->local_position().x, 0.0f); // the screen shakes
    EXPECT_EQ(class_state(3).mclip1, nullptr);
    EXPECT_EQ(vals(3, 7), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // b2 is a neighbour of b1, so if b1 were still selected this press would exchange them with
    // move_btn_snd. The selection sound shows that b2 counts as a first piece.
    script("click zoom_container/zoom3/puzzle/b2\nexpect sound clk_snd");
    EXPECT_EQ(class_state(3).mclip1, node(piece(3, 2)));
}

// The presets share one C++ class but not their class-wide fields: each
// class name reads and sets its own, as scripts see them.
TEST_F(PuzzleScene, EachPresetNameKeepsItsOwnClassWideFields) {
    play();
    open(3);
    script("click zoom_container/zoom3/puzzle/b1");
    // Looks a field up by class name and field name in the registry, the way scripts reach it. The
    // result is a reference, so the fallback for a failed lookup is static; a plain local would be
    // gone by the time the caller reads it.
    auto field = [&](const char* cls, const char* name) -> const ClassFieldInfo& {
        const BehaviourClass* c = game_registry().find(cls);
        EXPECT_NE(c, nullptr) << cls;
        static const ClassFieldInfo none{};
        const ClassFieldInfo* f = c ? c->class_field(name) : nullptr;
        EXPECT_NE(f, nullptr) << cls << "." << name;
        return f ? *f : none;
    };
    StateStore& st = game->world().state();
    // A node field reads out as its path in the scene, and an empty one as null. The selection in
    // zoom3 shows under Swap_Puzzle1 alone, not under a sibling preset or the shared kind's name.
    EXPECT_EQ(field("Swap_Puzzle1", "mclip1").get(st), json(piece(3, 1)));
    EXPECT_EQ(field("Swap_Puzzle2", "mclip1").get(st), json(nullptr));
    EXPECT_EQ(field("Swap_Puzzle", "mclip1").get(st), json(nullptr));
    EXPECT_NE(&class_state(3), &class_state(8));
    // Each name's table is its own layout's, the kind's own is empty.
    EXPECT_EQ(field("Swap_Puzzle2", "main_arr").get(st), json(swap_preset("Swap_Puzzle2").main_arr));
    EXPECT_EQ(field("Swap_Puzzle4", "main_arr").get(st), json(swap_preset("Swap_Puzzle4").main_arr));
    EXPECT_EQ(field("Swap_Puzzle", "main_arr").get(st), json::parse("[[]]"));

    RuntimeContext ctx(game->world());
    // A write by name lands in the same state the pieces of zoom8 use, though that view was not
    // opened here, and leaves zoom3's move as it was.
    EXPECT_TRUE(field("Swap_Puzzle2", "move").set(st, false, ctx));
    EXPECT_FALSE(class_state(8).move);
    EXPECT_TRUE(class_state(3).move);
    script("expect state Swap_Puzzle2.move false\nexpect state Swap_Puzzle1.move true");
}

TEST_F(PuzzleScene, PressesOffThePiecesAreIgnored) {
    play();
    open(3);
    script("click zoom_container/zoom3/plate\nwait 0.1");
    // The press is still recorded as the current target; it just does not become a selection.
    EXPECT_EQ(class_state(3).current_target, node("zoom_container/zoom3/plate"));
    EXPECT_EQ(class_state(3).mclip1, nullptr);
    EXPECT_FALSE(node(piece(3, 1))->get<BoxCollider>() == nullptr); // registration gave it one
}

// Pieces at home, so piece k is in slot k.
TEST_F(PuzzleScene, NeighboursPerClass) {
    struct Case {
        int zoom, a, b;
        bool neighbours;
    };
    // Consecutive numbers do not decide who is a neighbour: in zoom12 b3 refuses b4 but takes b6,
    // and in zoom11 b8 joins up with b1. The pair 5, 4 in zoom8 is pressed from the higher number
    // down.
    const Case cases[] = {
        {3, 1, 2, true},  {3, 1, 3, false}, {3, 4, 6, true}, {8, 1, 2, true},  {8, 1, 3, false}, {8, 5, 4, true},
        {12, 3, 4, false}, {12, 3, 6, true}, {12, 1, 4, true}, {11, 1, 8, true}, {11, 4, 6, false}, {11, 7, 8, true},
    };
    play();
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom" + std::to_string(c.zoom) + " b" + std::to_string(c.a) + " b" + std::to_string(c.b));
        open(c.zoom);
        exchange(c.zoom, c.a, c.b);
        // An accepted exchange crosses the two vals, so pressing 1 then 2 leaves b1 with 2 and b2
        // with 1. A refused one leaves both at their own number.
        EXPECT_EQ(val(c.zoom, c.a), c.neighbours ? c.b : c.a);
        EXPECT_EQ(val(c.zoom, c.b), c.neighbours ? c.a : c.b);
        // Several cases share a view, so the close is what puts piece k back in slot k for the
        // next one.
        close();
        EXPECT_EQ(val(c.zoom, c.a), c.a);
    }
}

TEST_F(PuzzleScene, ClosingTheViewPutsThePiecesHome) {
    play();
    open(3);
    exchange(3, 1, 2);
    // Leaves b4 selected in mid-pulse, so the close has both a finished exchange and a running
    // pulse to undo.
    script("click zoom_container/zoom3/puzzle/b4\nwait 0.3");
    close();
    EXPECT_EQ(vals(3, 7), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(class_state(3).mclip1, nullptr);
    // The scale of b4 is read twice, 0.4 s apart: a pulse that was merely set back to 1 but kept
    // running would have moved it by the second reading.
    script(R"(
        expect local zoom_container/zoom3/puzzle/b1 position -180 100 0
        expect local zoom_container/zoom3/puzzle/b2 position -60 100 0
        expect local zoom_container/zoom3/puzzle/b4 scale 1 1 0
        wait 0.4
        expect local zoom_container/zoom3/puzzle/b4 scale 1 1 0
        click Bg1/zoom3
        click zoom_container/zoom3/puzzle/b2
        click zoom_container/zoom3/puzzle/b1
        wait 0.35
        expect log "2,1,3,4,5,6,7,"
    )");
}

// The check of an exchange cut short by closing the view is dropped and the
// puzzle takes moves again on the next opening.
TEST_F(PuzzleScene, ClosingDuringAnExchangeCancelsItsCheck) {
    play();
    open(3);
    // The close follows the second press without a wait, while the check is still due. The 0.5 s
    // is longer than the 0.3 s a check needs, so a check that had survived would have logged its
    // count by then.
    script(R"(
        click zoom_container/zoom3/puzzle/b1
        click zoom_container/zoom3/puzzle/b2
        click zoom_container/zoom_close
        wait 0.5
    )");
    EXPECT_FALSE(logged("cnt...0"));
    script(R"(
        expect local zoom_container/zoom3/puzzle/b1 position -180 100 0
        expect local zoom_container/zoom3/puzzle/b2 position -60 100 0
    )");
    EXPECT_EQ(vals(3, 7), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    open(3);
    script("expect state Swap_Puzzle1.move true");
    // The logged 1,3,2 also proves the start from home: had the cut-off exchange of 1 and 2 been
    // kept, the first place would not hold 1.
    exchange(3, 2, 3);
    script("expect log \"1,3,2,4,5,6,7,\"\nexpect log \"cnt...0\"");
}

TEST_F(PuzzleScene, AnInnerViewKeepsTheArrangement) {
    play();
    open(3);
    exchange(3, 1, 2);
    script("click zoom_container/zoom3/puzzle/b3\nwait 0.2");
    // What an item's inner view does when it opens over the zoom view.
    gs().inner_open = true;
    // inner_open is already true when the view goes inactive. That is what sets this apart from a
    // plain close, where the pieces go home and the selection is lost.
    node("zoom_container/zoom3")->set_active(false);
    node("zoom_container/inner1")->set_active(true);
    game->step(1);
    close(); // closes the inner view only
    script("expect active zoom_container/zoom3\nexpect state inner_open false");
    EXPECT_EQ(vals(3, 7), (std::vector<int>{2, 1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(class_state(3).mclip1, node(piece(3, 3)));
    float s0 = node(piece(3, 3))->local_scale().x;
    script("wait 0.1");
    EXPECT_NE(node(piece(3, 3))->local_scale().x, s0); // still pulsing
    EXPECT_GT(s0, 1.0f);
    // b3 is not pressed again: its selection outlived the inner view, so b4 alone completes the
    // pair and 3,4 becomes 4,3 beside the earlier 2,1.
    script(R"(
        click zoom_container/zoom3/puzzle/b4
        wait 0.35
        expect log "2,1,4,3,5,6,7,"
    )");
}

TEST_F(PuzzleScene, PassingWithoutTheClueWaitsForIt) {
    play();
    open(8);
    // The passing order is 5,4,3,2,1, so 2,1,3,4,5 agrees with it in the middle place alone and
    // counts 1. The solution path starts from home, which is why the view is closed and reopened
    // before it is played.
    exchange(8, 1, 2);
    script("expect log \"2,1,3,4,5,\"\nexpect log \"cnt...1\"");
    close();
    open(8);
    play_moves(8, swap_layout_solution(swap_preset("Swap_Puzzle2")).path);
    script(R"(
        expect log "5,4,3,2,1,"
        expect log "cnt...5"
        expect log "hint_false"
        expect no-log "sucesss"
        expect state code_arr[8] false
        expect state Swap_Puzzle2.move true
        click zoom_container/zoom8/puzzle/b1
        expect sound clk_snd
    )");
    EXPECT_EQ(class_state(8).mclip1, node(piece(8, 1)));
}

// Every swap puzzle solved along its shortest path; Swap_Puzzle4 reveals the
// clue of zoom view 12, which Swap_Puzzle3 then needs.
TEST_F(PuzzleScene, SolvingEachSwapPuzzle) {
    resume_with({3, 35, 4, 31});
    struct Case {
        // n is the number of pieces, item the inventory item the solve uses up, and hint the
        // seen_arr entry it sets, with 0 for none.
        int zoom, n, item, hint;
        std::vector<puzzle_search::Move> path;
        bool set_clue;
    };
    // The order matters: zoom11 has to be solved before zoom12, whose clue is not set by hand but
    // comes from that solve.
    const Case cases[] = {
        {3, 7, 3, 0, swap_layout_solution(swap_preset("Swap_Puzzle1")).path, true},
        {8, 5, 35, 9, swap_layout_solution(swap_preset("Swap_Puzzle2")).path, true},
        {11, 8, 31, 12, swap_layout_solution(swap_preset("Swap_Puzzle4")).path, true},
        {12, 6, 4, 0, swap_layout_solution(swap_preset("Swap_Puzzle3")).path, false},
    };
    for (const Case& c : cases) {
        const std::string z = std::to_string(c.zoom);
        SCOPED_TRACE("zoom" + z);
        if (c.set_clue) gs().seen_arr[static_cast<size_t>(c.zoom)] = true;
        EXPECT_TRUE(gs().seen_arr[static_cast<size_t>(c.zoom)]);
        open(c.zoom);
        std::vector<puzzle_search::Move> path = c.path;
        puzzle_search::Move last = path.back();
        path.pop_back();
        play_moves(c.zoom, path);
        script("expect no-log \"sucesss\"");
        int before = saves();
        // Spelled out instead of calling exchange() so that the wait is 0.3 s: the check has run
        // by then, but the view is still open and the mouse is still locked, which the next lines
        // look at.
        script("click " + piece(c.zoom, last.first) + "\nclick " + piece(c.zoom, last.second) + "\nwait 0.3");
        script("expect log \"cnt..." + std::to_string(c.n) + "\"\nexpect log \"sucesss\"\nexpect state code_arr[" + z +
               "] true\nexpect state mouse_enabled false\nexpect state zoom true");
        EXPECT_EQ(saves() - before, 2); // the solve, then the item's removal
        EXPECT_LT(gs().inv_arr.index_of(c.item), 0);
        if (c.hint) {
            EXPECT_TRUE(gs().seen_arr[static_cast<size_t>(c.hint)]);
        }
        // The second 0.3 s covers the closing. The hotspot shows its object in place of its panel,
        // and its collider is off, so the press that opened the view no longer has a target.
        script("wait 0.3\nexpect sound Dooropen_snd\nexpect inactive zoom_container/zoom" + z +
               "\nexpect active Bg1\nexpect active Bg1/zoom" + z + "/object\nexpect inactive Bg1/zoom" + z +
               "/panel\nexpect collider Bg1/zoom" + z +
               " disabled\nexpect state zoom false\nexpect state mouse_enabled true");
        // Solved for good: moves stay closed and the piece reset brought the pieces home.
        std::vector<int> home;
        for (int i = 1; i <= c.n; ++i) home.push_back(i);
        EXPECT_EQ(vals(c.zoom, c.n), home);
    }
    // Read after the whole loop, so zoom3's moves are seen to stay closed through the three later
    // solves.
    EXPECT_FALSE(class_state(3).move);
    EXPECT_FALSE(class_state(12).move);
}

// The clue a solve reveals is in the save whether or not the player holds the
// item the solve would use up; without the item no second save follows.
TEST_F(PuzzleScene, ARevealedClueSurvivesARestart) {
    struct Case {
        int zoom, hint, item;
        bool held;
        std::vector<puzzle_search::Move> path;
    };
    const Case cases[] = {
        {8, 9, 35, true, swap_layout_solution(swap_preset("Swap_Puzzle2")).path},
        {8, 9, 35, false, swap_layout_solution(swap_preset("Swap_Puzzle2")).path},
        {11, 12, 31, false, swap_layout_solution(swap_preset("Swap_Puzzle4")).path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom" + std::to_string(c.zoom) + (c.held ? " with its item" : " without its item"));
        // The first two cases solve the same view, so a save left from one would start the next
        // with zoom8 already solved.
        std::filesystem::remove_all(save_dir);
        if (c.held) resume_with({c.item});
        else play();
        gs().seen_arr[static_cast<size_t>(c.zoom)] = true;
        open(c.zoom);
        play_moves(c.zoom, c.path);
        script("expect log \"sucesss\"\nwait 0.3\nexpect sound Dooropen_snd");
        // Trying to remove an item the player lacks reports an error that names it, and the solve
        // stands all the same.
        if (!c.held) {
            script("expect error \"inventry obj remove problem...." + std::to_string(c.item) + "\"");
        }
        // The flags are read from the restarted game, so they must have been saved. Without the
        // item there is just the solve's own save, so the clue has to be set before that one is
        // written.
        run();
        EXPECT_TRUE(gs().code_arr[static_cast<size_t>(c.zoom)]);
        EXPECT_TRUE(gs().seen_arr[static_cast<size_t>(c.hint)]);
    }
}

// A scene may give a piece the highest order there is: picked or moved, it
// stays on top instead of wrapping round to the bottom.
TEST_F(PuzzleScene, TheHighestOrderStaysHighestWhenPicked) {
    play();
    open(3);
    script("frames 1"); // the pieces' components start
    for (int i : {1, 2}) {
        ASSERT_NE(node(piece(3, i))->get<Property>(), nullptr);
        // The usual raise of 5 would take this value past the range of int.
        node(piece(3, i))->get<Property>()->sort_order = INT_MAX;
    }
    script("click " + piece(3, 1));
    EXPECT_EQ(node(piece(3, 1))->get<SpriteRenderer>()->order(), INT_MAX);
    // b2 is a neighbour of b1, so this press covers the other way a piece is raised, as the second
    // of an exchange.
    script("click " + piece(3, 2));
    EXPECT_EQ(node(piece(3, 2))->get<SpriteRenderer>()->order(), INT_MAX);
}

} // namespace
} // namespace lk::test
