// The number lock in its four modes on the lock test scene, through real
// presses on its keys: zoom1 press order (3,1,2,), zoom2 press count
// (2,0,1,; reveals clue 9, uses up item 7), zoom3 rotating keys by 90
// (270,90,), zoom4 face cycling behind a background (2,1,), zoom6 rotating
// keys by -90.
#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "platform/registry.h"
#include "puzzles/number_lock.h"
#include "puzzles/piece_puzzle.h"
#include "rooms/click_fun.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

// Plays number locks by clicking their keys in a loaded scene, then reads the outcome from the
// log, the game state and the nodes that are shown. A test starts or resumes the game, marks the
// clue in seen_arr if the lock is to open, opens the zoom view and presses keys with a wait after
// each. A right entry leads to expect_opened, which follows the view until it has closed. The
// remaining tests need no running game: they call the angle arithmetic directly with edge values,
// and compare the scene check's findings for a broken and a sound scene with exact lists.
class LockScene : public SceneTest {
protected:
    LockScene() : SceneTest("puzzles_lock") {}

    // k may also be a path below the key, such as "b3/top".
    static std::string key(int zoom, const std::string& k) {
        return "zoom_container/zoom" + std::to_string(zoom) + "/lock/" + k;
    }
    // Opens the view and waits out the opening's input lock.
    void open(int zoom) { script("click Bg1/zoom" + std::to_string(zoom) + "\nwait 0.5"); }
    void close() { script("click zoom_container/zoom_close\nwait 0.3"); }
    // A key press and its check; the input lock is free again after it.
    void press(int zoom, const std::string& k) { script("click " + key(zoom, k) + "\nwait 0.25"); }
    NumberLock* lock(int zoom) { return node("zoom_container/zoom" + std::to_string(zoom) + "/lock")->get<NumberLock>(); }
    // Counts over the whole record of audio events, so a test that wants to show silence compares
    // the number before and after.
    int count_sound(const std::string& name) {
        auto& ev = game->platform().audio().events();
        return static_cast<int>(std::count_if(ev.begin(), ev.end(), [&](const AudioEvent& e) {
            return e.kind == AudioEvent::Play && e.name == name;
        }));
    }
    // The zoom view closed into the solved hotspot.
    void expect_opened(int zoom) {
        std::string z = std::to_string(zoom);
        // code_arr is set before the wait, while the view and the input lock change later, so the
        // checks after the wait would fail if they were made at once.
        script("expect state code_arr[" + z + "] true\nwait 0.3\nexpect sound Dooropen_snd\nexpect inactive zoom_container/zoom" + z +
               "\nexpect active Bg1/zoom" + z + "/object\nexpect inactive Bg1/zoom" + z +
               "/panel\nexpect state zoom false\nexpect state mouse_enabled true");
    }
};

// The entry is compared with the equally long start of the answer after each press. The log shows
// both: "3,1,...3,2," means 3,1, was wanted and 3,2, entered. A wrong entry is cleared and its
// keys go back to "top". The no-log check for "3,2," relies on whole-line matching, as that text
// also ends the longer line.
TEST_F(LockScene, PressOrderResetsAWrongOrderAndSolvesTheRightOne) {
    play();
    // Without the seen clue a right entry would not open the lock.
    gs().seen_arr[1] = true;
    open(1);
    script(R"(
        click zoom_container/zoom1/lock/b3
        expect sound Clk_snd
        expect state mouse_enabled false
        expect active zoom_container/zoom1/lock/b3/bot
        expect inactive zoom_container/zoom1/lock/b3/top
        wait 0.25
        expect log "3,...3,"
        expect log "3,"
        click zoom_container/zoom1/lock/b2
        wait 0.25
        expect log "3,1,...3,2,"
        expect no-log "3,2,"
        expect active zoom_container/zoom1/lock/b3/top
        expect inactive zoom_container/zoom1/lock/b3/bot
        expect active zoom_container/zoom1/lock/b2/top
        expect state mouse_enabled true
    )");
    // The whole entry is dropped after the mistake, including the correct 3, so the next attempt
    // has to begin with b3 again.
    EXPECT_TRUE(lock(1)->val_get_arr.empty());
    for (const char* k : {"b3", "b1"}) press(1, k);
    script(R"(
        expect log "3,...3,"
        expect log "3,"
        expect log "3,1,...3,1,"
        expect log "3,1,"
        click zoom_container/zoom1/lock/b2
        wait 0.25
        expect log "3,1,2,...3,1,2,"
        expect log "3,1,2,"
        expect log "sucessss...zoom...1"
    )");
    expect_opened(1);
    // Closing put the keys back at rest.
    EXPECT_TRUE(lock(1)->val_get_arr.empty());
    EXPECT_TRUE(node(key(1, "b3/top"))->active_self());

    // A solved lock ignores its keys: no sound, no check, the input lock untouched.
    int clicks = count_sound("Clk_snd");
    // Calls the handler directly because the zoom view is inactive by now and the key is no longer
    // there to be clicked.
    lock(1)->click_fun(node(key(1, "b1")));
    EXPECT_EQ(count_sound("Clk_snd"), clicks);
    // No delayed check may be left pending, since check_fun would otherwise run on a lock that is
    // already solved.
    EXPECT_FALSE(lock(1)->is_invoking<&NumberLock::check_fun>());
    EXPECT_TRUE(gs().mouse_enabled);
    EXPECT_TRUE(lock(1)->val_get_arr.empty());
}

TEST_F(LockScene, PressCountWaitsForTheClueThenRevealsAndUsesUp) {
    resume_with({7});
    open(2);
    // Two presses on b1 and one on b3 give 2,0,1, which is the answer. The clue has not been seen,
    // so the lock logs zoom...False and stays shut.
    for (const char* k : {"b1", "b1", "b3"}) press(2, k);
    script(R"(
        expect log "1,0,0,"
        expect log "2,0,0,"
        expect log "2,0,1,"
        expect log "zoom...False"
        expect no-log "sucessss...zoom...2"
        expect state mouse_enabled true
        expect state code_arr[2] false
    )");
    // The refused answer is kept, not cleared: seeing the clue is what is lacking, not a correct
    // code.
    EXPECT_EQ(lock(2)->val_arr[0], 2);
    // Closing and reopening clears the half-entered code.
    close();
    // The array keeps its fixed length of kValues however many keys the lock has, so the
    // comparison covers all of it and not just the three values in use.
    EXPECT_EQ(lock(2)->val_arr, std::vector<int>(NumberLock::kValues, 0));
    gs().seen_arr[2] = true;
    open(2);
    // Another order than before leads to the same 2,0,1, as this mode looks at how often each key
    // is pressed and not when.
    for (const char* k : {"b3", "b1", "b1"}) press(2, k);
    script(R"(
        expect log "0,0,1,"
        expect log "1,0,1,"
        expect log "2,0,1,"
        expect log "sucessss...zoom...2"
    )");
    EXPECT_TRUE(gs().seen_arr[9]);
    EXPECT_LT(gs().inv_arr.index_of(7), 0);
    expect_opened(2);
}

// Without item 7 the solve saves once; the clue it reveals must be in that save.
TEST_F(LockScene, ARevealedClueSurvivesARestartWithoutTheItem) {
    play();
    gs().seen_arr[2] = true;
    open(2);
    for (const char* k : {"b1", "b1", "b3"}) press(2, k);
    // Trying to remove the absent item reports an error but does not stop the solve.
    script("expect log \"sucessss...zoom...2\"\nexpect error \"inventry obj remove problem....7\"");
    expect_opened(2);
    // Starts the game anew, so the two flags below have to come from the save.
    run();
    EXPECT_TRUE(gs().code_arr[2]);
    EXPECT_TRUE(gs().seen_arr[9]);
}

TEST_F(LockScene, RotatingKeysTurnByTheirStepAndWrapOnlyAt360) {
    play();
    gs().seen_arr[3] = true;
    open(3);
    // From rest, three steps of 90 bring k1 to 270, the first value of the answer. k2 still reads
    // 0, so nothing opens yet.
    for (int i = 0; i < 3; ++i) press(3, "k1");
    script(R"(
        expect log "90,0,"
        expect log "180,0,"
        expect log "270,0,"
        expect local zoom_container/zoom3/lock/k1 rotation 0 0 270
    )");
    press(3, "k2");
    script("expect log \"270,90,\"\nexpect log \"sucessss...zoom...3\"");
    expect_opened(3);
    // The reset snaps the keys back to rest.
    script("frames 1\nexpect local zoom_container/zoom3/lock/k1 rotation 0 0 0");

    // A negative step: the first value stays negative, 360 and above wrap.
    open(6);
    // The first turn gives 0 - 90 = -90, and the key then shows the same angle as 270. The
    // following turns therefore count down from there: 180, 90, 0 and again -90. seen_arr[6] is
    // not set, so reaching the answer logs zoom...False and the key goes on turning.
    for (int i = 0; i < 5; ++i) press(6, "k1");
    script(R"(
        expect log "-90,"
        expect log "180,"
        expect log "90,"
        expect log "zoom...False"
        expect log "0,"
        expect log "-90,"
    )");
}

TEST_F(LockScene, FaceCyclingShowsTheNextFaceAndSkipsTheBackground) {
    play();
    gs().seen_arr[4] = true;
    open(4);
    // The background is a child of the lock like the keys, but it gets no click handler and adds
    // no value: the logged codes have two numbers, for k1 and k2.
    EXPECT_EQ(node(key(4, "back"))->get<Click_fun>(), nullptr);
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        press(4, "k1");
        // Looks at all four faces after each press. If two were shown at once, or none, the list
        // would have the wrong length and the comparison below would fail.
        for (int f = 0; f < 4; ++f)
            if (node(key(4, "k1/f" + std::to_string(f)))->active_self()) shown.push_back(f);
    }
    // k1 starts on face 0, so the first press shows face 1, and the fourth wraps from 3 back to 0.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1}));
    script(R"(
        expect log "1,0,"
        expect log "2,0,"
        expect log "3,0,"
        expect log "0,0,"
        expect log "1,0,"
    )");
    // After five presses k1 is on face 1. This sixth one brings it to 2, and one press on k2
    // completes 2,1.
    press(4, "k1");
    press(4, "k2");
    script(R"(
        expect log "2,0,"
        expect log "2,1,"
        expect log "sucessss...zoom...4"
    )");
    expect_opened(4);
    // Closing after the solve resets the keys to their first face, so the solved code is no longer
    // on show.
    EXPECT_TRUE(node(key(4, "k1/f0"))->active_self());
    EXPECT_FALSE(node(key(4, "k1/f2"))->active_self());
}

TEST_F(LockScene, AnInnerViewKeepsTheEntry) {
    play();
    open(1);
    press(1, "b3");
    // Hiding the zoom view normally clears the entry, as closing it does. With inner_open set, the
    // view is hidden just because another one lies on top, so the entry 3 and the pressed look of
    // b3 have to survive.
    gs().inner_open = true;
    node("zoom_container/zoom1")->set_active(false);
    EXPECT_EQ(lock(1)->val_get_arr, std::vector<std::string>{"3"});
    EXPECT_FALSE(node(key(1, "b3/top"))->active_self());
}

TEST(NumberLockRounding, HalvesGoToTheEvenNeighbourAnd360Wraps) {
    struct Case {
        double shown, step;
        int want;
    };
    // Rounding comes before the wrap: 359.6 rounds to 360 and becomes 0, while 359.4 stays 359. In
    // the same way 269.99998 + 90 rounds to 360 and gives 0. A tie goes to the even number, so 180
    // - 45.5 = 134.5 gives 134. Negative results are not wrapped.
    const Case cases[] = {
        {44.5, 0, 44},   {45.5, 0, 46},  {-44.5, 0, -44}, {0.5, 0, 0},     {1.5, 0, 2},
        {0, -45, -45},   {315.00002, -45, 270}, {269.99998, 90, 0}, {359.6, 0, 0}, {359.4, 0, 359},
        {0, -90, -90},   {270, 90, 0},   {180, -45.5, 134},
    };
    for (const Case& c : cases)
        EXPECT_EQ(puzzle_flow::turn_angle(c.shown, c.step), c.want) << c.shown << " + " << c.step;
}

// A scene may set any step: a turn past int's range wraps, or stays negative
// at the lowest int, instead of overflowing the conversion.
TEST(NumberLockRounding, HugeTurnsStayInRange) {
    struct Case {
        double shown, step;
        int want;
    };
    // From 360 up the result is plain 0 and not a remainder: 2147483647 modulo 360 would be 127.
    // NaN gives 0 as well. Below the range, 10 - 3e9 is held at INT_MIN.
    const Case cases[] = {
        {0, 2147483647, 0}, {90, 2147483647, 0}, {0, 1e30, 0}, {0, INFINITY, 0}, {0, NAN, 0},
        {0, -1e30, INT_MIN}, {10, -3e9, INT_MIN}, {0, -INFINITY, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(puzzle_flow::turn_angle(c.shown, c.step), c.want) << c.shown << " + " << c.step;
}

// Keeps the findings on number locks and rot_puzzle nodes, each as path and message. A set makes
// the order in which the check reports them irrelevant.
std::set<std::string> findings(const std::string& folder) {
    auto result = load_scene(std::string(LK_TEST_DATA) + "/" + folder, game_registry());
    EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].format());
    std::set<std::string> got;
    // A scene that failed to load cannot be walked; the expectation above has already marked the
    // test as failed.
    if (!result.ok()) return got;
    for (const Finding& f : test::scene_errors(*result.scene->root))
        if (f.node && (f.node->get<NumberLock>() || f.node->behaviour("rot_puzzle")))
            got.insert(f.node->path() + ": " + f.message);
    return got;
}

TEST(LockCheck, ReportsAnswersTheKeysOrTheDialCannotEnter) {
    // One lock can have several faults, and each is reported on its own. The fault of two
    // rot_puzzle puzzles in one scene appears on both nodes, so neither is treated as the rightful
    // one.
    const std::set<std::string> expected = {
        "zoom_container/zoom1/lock: key \"b3\" has no collider, so it cannot be pressed",
        "zoom_container/zoom1/lock: answer value \"4\" names no key of this lock",
        "zoom_container/zoom2/lock: key \"bx\" carries no number 1 to 33 after its first character",
        "zoom_container/zoom2/lock: answer \"1,0,\" has 2 values but the lock has 3 keys",
        "zoom_container/zoom3/lock: answer value 45 cannot be entered with key \"k1\"",
        "zoom_container/zoom4/lock: answer \"5,x\" is not a list of values each followed by \",\"",
        "zoom_container/zoom5/lock: answer value 3 cannot be entered with key \"k1\"",
        "zoom_container/zoom105/lock: the number of zoom view \"zoom105\" is outside 0 to 104",
        "zoom_container/zoom105/lock: iobj_remove 200 is outside 0 to 104",
        "zoom_container/zoom6/lock: the number lock has no keys",
        "zoom_container/zoom6/lock: answer \"1,\" has 1 values but the lock has 0 keys",
        "zoom_container/zoom7/rot: the dial \"dial\" has no Property",
        "zoom_container/zoom7/rot: answer value \"90\" is not an angle the dial's path produces",
        "zoom_container/zoom7/rot: the scene holds 2 rot_puzzle puzzles; the class serves one puzzle",
        "zoom_container/zoom8/rot: the scene holds 2 rot_puzzle puzzles; the class serves one puzzle",
        "zoom_container/zoom8/rot: round_mc is not set: the puzzle has no dial",
        "zoom_container/zoom8/rot: answer \"\" is not a list of angles each followed by \",\"",
    };
    // Full equality also catches a finding too many, not just a missing one. The second comparison
    // makes sure the scene played in the tests above raises none.
    EXPECT_EQ(findings("puzzles_lock/broken"), expected);
    EXPECT_EQ(findings("puzzles_lock"), std::set<std::string>{});
}

} // namespace
} // namespace lk::test
