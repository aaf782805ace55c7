// The empty-slot presets empty1 and empty2: solvability from home with each
// preset's own table and test, then real presses on the headless back end.
#include <algorithm>
#include <climits>

#include "backends/headless/headless_app.h"
#include "platform/components.h"
#include "puzzles/empty_puzzles.h"
#include "puzzles/property.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

using namespace puzzle_search;

// zoom4 holds empty1, zoom6 empty2, zoom5 swap_empty.
class EmptyScene : public SceneTest {
protected:
    EmptyScene() : SceneTest("puzzles_empty") {}
    // The number is the piece's fixed name, not the slot it stands in: after b9 has slid away,
    // piece(4, 9) still names b9.
    static std::string piece(int zoom, int i) {
        return "zoom_container/zoom" + std::to_string(zoom) + "/puzzle/b" + std::to_string(i);
    }
    void open(int zoom) { script("click Bg1/zoom" + std::to_string(zoom)); }
    void close() { script("click zoom_container/zoom_close\nwait 0.3"); }
    // The wait outlasts the slide. Without it the next press could come while move is still false
    // and be ignored, and a replayed path would lose a step.
    void slide(int zoom, int i) { script("click " + piece(zoom, i) + "\nwait 0.35"); }
    // Property.val is the slot the piece stands in now, counted from 1.
    int val(int zoom, int i) { return node(piece(zoom, i))->get<Property>()->val; }
    // Element i - 1 is the slot of piece b<i>, the same layout as an Arrangement, so the result
    // compares directly with home(n).
    std::vector<int> vals(int zoom, int n) {
        std::vector<int> out;
        for (int i = 1; i <= n; ++i) out.push_back(val(zoom, i));
        return out;
    }
    // The class-wide state of the puzzle in zoom<n>, as its class name keeps it.
    PieceClassState& class_state(int zoom) {
        // Returns a reference, so each call reads the state as the last press left it.
        return node("zoom_container/zoom" + std::to_string(zoom) + "/puzzle")->get<PiecePuzzleCore>()->class_state();
    }
};

// An unknown name fails the expectation but still yields the first preset's layout, because the
// callers bind a reference at namespace scope and need something to refer to.
const EmptyData& preset(std::string_view name) {
    const auto* p = Empty_Puzzle::find_preset(name);
    EXPECT_NE(p, nullptr) << name;
    return p ? p->layout : Empty_Puzzle::presets()[0].layout;
}
const EmptyData& e1 = preset("empty1");
const EmptyData& e2 = preset("empty2");

// Replays the found path on an arrangement that starts at home, so the search result is checked
// step by step and not just by its length. A failed ASSERT leaves this helper alone; the calling
// test goes on to its next line.
void expect_solution(const EmptyData& d, int fewest) {
    Arrangement a = home(d.total_objects);
    EXPECT_FALSE(empty_passes(d, a));
    Result r = empty_layout_solution(d);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.moves, fewest);
    ASSERT_EQ(static_cast<int>(r.path.size()), fewest);
    for (const Move& m : r.path) {
        // Every step is one press: a piece that slides into the gap.
        EXPECT_EQ(m.second, d.empty_val);
        // The direction matters: the slot of the moving piece must list the slot of the gap. Both
        // are looked up before apply changes them, with piece p at index p - 1.
        EXPECT_TRUE(empty_allowed(d.main_arr, a[static_cast<size_t>(m.first - 1)],
                                  a[static_cast<size_t>(d.empty_val - 1)]));
        apply(a, m);
    }
    EXPECT_TRUE(empty_passes(d, a));
}

TEST(EmptySolvability, FewestSlidesFromHome) {
    expect_solution(e1, 22);
    expect_solution(e2, 14);
    // With a symmetric table every slide can be undone by pressing the same piece again; empty2's
    // table lacks this for slots 5 and 6.
    EXPECT_TRUE(symmetric(e1.main_arr, 10));
    EXPECT_FALSE(symmetric(e2.main_arr, 7)); // 5 lists 6, 6 does not list 5
    EXPECT_TRUE(empty_allowed(e2.main_arr, 5, 6));
    EXPECT_FALSE(empty_allowed(e2.main_arr, 6, 5));
    EXPECT_TRUE(empty_layout_faults(e1).empty());
    EXPECT_TRUE(empty_layout_faults(e2).empty());
}

TEST(EmptySolvability, Tests) {
    struct Case {
        Arrangement vals;
        int count1;
    };
    // empty1: pieces of a group are interchangeable on their set.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 3},  {{4, 9, 10, 2, 5, 6, 1, 3, 8, 7}, 9},
        {{9, 10, 4, 6, 2, 5, 8, 1, 3, 7}, 9},  {{4, 9, 10, 2, 5, 6, 1, 3, 7, 8}, 8},
        {{10, 4, 9, 2, 5, 6, 3, 1, 8, 7}, 9},
    };
    // The accepted rows put b1 to b3 on slots 4, 9, 10, b4 to b6 on 2, 5, 6 and b7 to b9 on 1, 3,
    // 8. At home just b5, b6 and b8 stand in their sets, which gives 3. The fourth row has b9 on
    // slot 7 instead of 8 and drops to 8. The gap adds nothing, so 9 is the full count for ten
    // pieces.
    for (const Case& c : cases) EXPECT_EQ(empty_count(e1, c.vals), c.count1);
    // Here the gap is counted like a piece, so the full count is 7. Exchanging b6 and b7 in the
    // next row costs two matches, not one.
    EXPECT_EQ(empty_count(e2, {6, 5, 4, 3, 1, 2, 7}), 7);
    EXPECT_EQ(empty_count(e2, {6, 5, 4, 3, 1, 7, 2}), 5); // the gap must end in slot 7
    EXPECT_FALSE(empty_passes(e2, {6, 5, 4, 3, 1, 7, 2}));
}

// A press exchanges the slots of the piece and the gap: b9 goes from 9 to 10 and b10 from 10 to 9,
// and their positions trade places too. The press on b5 comes while move is false. The logged
// arrangement has nine values because empty1 leaves its gap out.
TEST_F(EmptyScene, OnePressSlidesIntoTheGap) {
    play();
    open(4);
    script(R"(
        click zoom_container/zoom4/puzzle/b9
        expect sound clk_snd
        expect sound move_btn_snd
        expect state empty1.move false
        expect order zoom_container/zoom4/puzzle/b9 15
        expect order zoom_container/zoom4/puzzle/b10 15
        click zoom_container/zoom4/puzzle/b5
        wait 0.3
        expect log "1,2,3,4,5,6,7,8,10,"
        expect log "cnt...3"
        expect state empty1.move true
        expect field zoom_container/zoom4/puzzle/b9 Property.val 10
        expect field zoom_container/zoom4/puzzle/b10 Property.val 9
        expect local zoom_container/zoom4/puzzle/b9 position 240 -20 0
        expect local zoom_container/zoom4/puzzle/b10 position 120 -20 0
        expect local zoom_container/zoom4/puzzle/b9 scale 1 1 1
    )");
    // The picked piece is forgotten once the slide ends, while mclip2 keeps pointing at the gap,
    // ready for the next press.
    EXPECT_EQ(class_state(4).mclip1, nullptr);
    EXPECT_EQ(class_state(4).mclip2, node(piece(4, 10))); // the gap stays
    EXPECT_EQ(val(4, 5), 5); // the press during the slide was ignored
    EXPECT_FALSE(logged("hint_false"));

    close();
    open(6);
    // b1 goes to slot 7 and the gap to slot 1. The log line has seven values because empty2
    // includes its gap, and the count is 0 because the gap has left the one slot that matched at
    // home.
    slide(6, 1);
    script("expect log \"7,2,3,4,5,6,1,\"\nexpect log \"cnt...0\"");
}

TEST_F(EmptyScene, WrongPressShakesAndPauses) {
    play();
    open(4);
    // The counter runs on across the whole run, so the test compares with this starting value
    // instead of an absolute number.
    int shakes = game->platform().app().vibrations();
    // The gap itself never lists its own slot.
    script(R"(
        click zoom_container/zoom4/puzzle/b10
        expect sound clk_snd
        expect sound wrong_clk_snd
        expect state empty1.move false
        expect order zoom_container/zoom4/puzzle/b10 15
        wait 0.3
        click zoom_container/zoom4/puzzle/b9
        wait 0.3
        expect state empty1.move true
        click zoom_container/zoom4/puzzle/b1
        expect sound wrong_clk_snd
    )");
    // Two refused presses, on b10 and on b1, give one vibration each. The press on b9 between them
    // gives none.
    EXPECT_EQ(game->platform().app().vibrations(), shakes + 2);
    EXPECT_EQ(vals(4, 10), home(10)); // b9 came within the pause and was ignored
    EXPECT_EQ(class_state(4).mclip1, nullptr);
    // Lets the pause after the refused press on b1 run out, so that move is true again before the
    // plate is pressed.
    script("wait 0.5");
    // The plate is no piece, so pressing it starts neither a slide nor a pause.
    script("click zoom_container/zoom4/plate\nexpect state empty1.move true");
}

// empty2's one-way step: 5 -> 6 slides, 6 -> 5 does not.
TEST_F(EmptyScene, OneWayStepOfEmpty2) {
    play();
    open(6);
    slide(6, 6); // gap to slot 6
    slide(6, 5); // slot 5 lists 6: b5 to slot 6, gap to 5
    // Starting from home, b6 went from slot 6 to 7 and b5 from 5 to 6, which leaves the gap b7 on
    // slot 5.
    EXPECT_EQ(vals(6, 7), (std::vector<int>{1, 2, 3, 4, 6, 7, 5}));
    // b5 now stands on slot 6 beside the gap on 5, but slot 6 does not list 5, so the way back is
    // refused and the arrangement stays as it was.
    script("click " + piece(6, 5) + "\nexpect sound wrong_clk_snd\nwait 0.5");
    EXPECT_EQ(vals(6, 7), (std::vector<int>{1, 2, 3, 4, 6, 7, 5}));
    close();
    // Closing the view puts an unfinished puzzle back to home, including the gap's position and
    // the class-wide pointer to it.
    EXPECT_EQ(vals(6, 7), home(7));
    EXPECT_EQ(class_state(6).mclip2, node(piece(6, 7)));
    script("expect local zoom_container/zoom6/puzzle/b7 position 60 -20 0");
}

TEST_F(EmptyScene, PassingWithoutTheClueWaitsForIt) {
    play();
    open(4);
    // seen_arr[4] is left unset here. The last slide reaches the full count of 9, but the solve is
    // held back and move stays true, so the pieces can still be pressed.
    for (const Move& m : empty_layout_solution(e1).path) slide(4, m.first);
    script(R"(
        expect log "cnt...9"
        expect log "hint_false"
        expect no-log "sucesss"
        expect state code_arr[4] false
        expect state empty1.move true
    )");
}

// Each shortest path played through real presses; empty2 uses up item 36.
TEST_F(EmptyScene, SolvingAlongTheShortestPaths) {
    // Item 36 has to be in the inventory from the start, since solving empty2 takes it away.
    resume_with({36});
    struct Case {
        int zoom, n, passed_count;
        std::vector<Move> path;
        int item;
    };
    const Case cases[] = {{4, 10, 9, empty_layout_solution(e1).path, 0}, {6, 7, 7, empty_layout_solution(e2).path, 36}};
    for (const Case& c : cases) {
        const std::string z = std::to_string(c.zoom);
        SCOPED_TRACE("zoom" + z);
        // Marks the clue as seen; otherwise the final slide would log hint_false instead of
        // solving.
        gs().seen_arr[static_cast<size_t>(c.zoom)] = true;
        open(c.zoom);
        std::vector<Move> path = c.path;
        Move last = path.back();
        // The last move is held back so the log can be checked just before it, which shows that
        // the solve comes from that press and not from an earlier arrangement.
        path.pop_back();
        for (const Move& m : path) slide(c.zoom, m.first);
        script("expect no-log \"sucesss\"");
        int before = saves();
        script("click " + piece(c.zoom, last.first) + "\nwait 0.3\nexpect log \"cnt..." + std::to_string(c.passed_count) +
               "\"\nexpect log \"sucesss\"\nexpect state code_arr[" + z +
               "] true\nexpect state mouse_enabled false\nexpect state zoom true");
        // The solve saves once, and using up an item saves a second time.
        EXPECT_EQ(saves() - before, c.item ? 2 : 1);
        if (c.item) {
            EXPECT_LT(gs().inv_arr.index_of(c.item), 0);
        }
        // The solve does not close the view at once: zoom is still true 0.3 after the press, and
        // the view is gone after this further wait.
        script("wait 0.3\nexpect sound Dooropen_snd\nexpect inactive zoom_container/zoom" + z +
               "\nexpect active Bg1/zoom" + z + "/object\nexpect state zoom false\nexpect state mouse_enabled true");
        EXPECT_EQ(vals(c.zoom, c.n), home(c.n));
    }
    // Unlike after a reset by closing, move stays false once a puzzle is solved, so its pieces no
    // longer react.
    EXPECT_FALSE(class_state(4).move);
    EXPECT_FALSE(class_state(6).move);
    EXPECT_EQ(gs().inv_arr.index_of(36), -1);
}

// The piece that slides and the gap it leaves are drawn above the highest order too.
TEST_F(EmptyScene, TheHighestOrderStaysHighestWhenPicked) {
    play();
    open(4);
    script("frames 1"); // the pieces' components start
    ASSERT_NE(node(piece(4, 9))->get<Property>(), nullptr);
    // No int is larger, so a pick that simply added to the highest order would overflow here. The
    // order has to stay at the limit.
    node(piece(4, 9))->get<Property>()->sort_order = INT_MAX;
    script("click " + piece(4, 9));
    EXPECT_EQ(node(piece(4, 9))->get<SpriteRenderer>()->order(), INT_MAX);
    EXPECT_EQ(node(piece(4, 10))->get<SpriteRenderer>()->order(), INT_MAX);
}

} // namespace
} // namespace lk::test
