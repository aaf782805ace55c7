// The rotation puzzle on the lock test scene: zoom5 holds the dial and its
// turn and OK controls; the answer is 270,180, and the clue is number 5.
#include <string>
#include <vector>

#include "puzzles/property.h"
#include "puzzles/rot_puzzle.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

class RotScene : public SceneTest {
protected:
    RotScene() : SceneTest("puzzles_lock") {}
    void open() { script("click Bg1/zoom5\nwait 0.5"); }
    // A turn and the end of its 0.2 s.
    void turn(int times = 1) {
        for (int i = 0; i < times; ++i) script("click zoom_container/zoom5/rot/turn\nwait 0.25");
    }
    void ok() { script("click zoom_container/zoom5/rot/ok\nframes 1"); }
    int dial_val() { return node("zoom_container/zoom5/rot/dial")->get<Property>()->val; }
};

TEST(RotPuzzlePath, DownFromRestToOneThirtyFiveAndBack) {
    EXPECT_EQ(rot_puzzle::dial_path(12), (std::vector<int>{-45, 270, 225, 180, 135, 180, 225, 270, 315, 0, -45, 270}));
}

TEST_F(RotScene, TheClueGateJudgesEveryEntryThenTheAnswerSolves) {
    play();
    open();
    // Unseen clue: a matching first angle still resets the dial.
    turn(2);
    ok();
    script(R"(
        expect log "rottt-45"
        expect log "rottt270"
        expect log "270,...270,"
        expect state rot_puzzle.clk_str ""
        expect state rot_puzzle.rot_clk false
        wait 0.25
        expect local zoom_container/zoom5/rot/dial rotation 0 0 0
        expect state rot_puzzle.rot_clk true
    )");
    EXPECT_EQ(dial_val(), 0);

    gs().seen_arr[5] = true;
    turn(2);
    ok();
    script(R"(
        expect log "270,...270,"
        expect state rot_puzzle.clk_str "270,"
        expect state rot_puzzle.rot_clk true
    )");
    turn(2);
    ok();
    script(R"(
        expect log "rottt225"
        expect log "rottt180"
        expect log "270,180,...270,180,"
        expect log "sucesss"
        expect state mouse_enabled false
        expect state code_arr[5] true
        wait 0.3
        expect sound Dooropen_snd
        expect inactive zoom_container/zoom5
        expect active Bg1/zoom5/object
        expect state zoom false
        expect state mouse_enabled true
    )");
}

TEST_F(RotScene, TheDialWalksItsPathAndReversesAtTheEnds) {
    play();
    open();
    // A second turn within the 0.2 s is ignored.
    script("click zoom_container/zoom5/rot/turn\nframes 2\nclick zoom_container/zoom5/rot/turn\nwait 0.25");
    EXPECT_EQ(dial_val(), -45);
    turn(10);
    script(R"(
        expect log "rottt-45"
        expect no-log "rottt-90"
        expect log "rottt270"
        expect log "rottt225"
        expect log "rottt180"
        expect log "rottt135"
        expect log "111"
        expect log "rottt180"
        expect log "rottt225"
        expect log "rottt270"
        expect log "rottt315"
        expect log "rottt0"
        expect log "000"
        expect log "rottt-45"
        expect local zoom_container/zoom5/rot/dial rotation 0 0 315
    )");
    EXPECT_EQ(part<rot_puzzleState>().clock_rot, false);
}

TEST_F(RotScene, OkEntersTheShownAngleAndClosingResetsTheDialButNotItsValue) {
    play();
    open();
    ok();
    script("expect log \"0,...27\"\nwait 0.25");
    turn(2);
    script("click zoom_container/zoom_close\nwait 0.3\nexpect local zoom_container/zoom5/rot/dial rotation 0 0 0");
    EXPECT_EQ(dial_val(), 270);
    open();
    ok();
    script("expect log \"270,...270,\"\nwait 0.25");

    // OK twice without a step enters the same angle twice.
    gs().seen_arr[5] = true;
    turn(2);
    ok();
    ok();
    script(R"(
        expect log "270,...270,"
        expect log "270,270,...270,180,"
        expect state rot_puzzle.clk_str ""
    )");
    script("wait 0.25");

    // An inner view keeps the dial and the entry, but the direction goes back to down.
    turn(5); // -45 270 225 180 135: now turning up
    EXPECT_TRUE(part<rot_puzzleState>().clock_rot);
    gs().inner_open = true;
    node("zoom_container/zoom5")->set_active(false);
    EXPECT_FALSE(part<rot_puzzleState>().clock_rot);
    node("zoom_container/zoom5")->set_active(true);
    gs().inner_open = false;
    script("frames 1\nexpect local zoom_container/zoom5/rot/dial rotation 0 0 135");
    turn();
    script("expect log \"rottt90\"");
}

} // namespace
} // namespace lk::test
