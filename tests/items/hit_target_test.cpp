// Hit targets: the look each target takes at start from the saved hit
// flags, its operations, and what `latchkey check` says about targets and
// items.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assembly/game_registry.h"
#include "backends/headless/headless_game.h"
#include "core/global.h"
#include "core/saves.h"
#include "engine/scene_loader.h"
#include "items/hit_script.h"
#include "platform/registry.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

// Adds save-and-resume helpers to the shared scene fixture. A helper loads the scene, lets a test
// change target fields while the room is still hidden, then clicks Resume so that the targets
// start from the saved flags. Every test here looks its targets up after the resume, or inside
// `before`, so the pointers belong to the running world.
class TargetScene : public SceneTest {
protected:
    TargetScene() : SceneTest("items_use") {}
    // A new program start that resumes the save; `before` runs on the loaded
    // scene before the targets start (the room is still hidden).
    void resume(const std::function<void()>& before = {}) {
        run();
        // Calling an empty std::function throws std::bad_function_call, and the default argument
        // is empty.
        if (before) before();
        script("click Title/Play_Page/Resume\nframes 2");
    }

    // Saves these progress flags and items, then resumes them.
    void resume_with(const std::vector<int>& hits, const std::vector<int>& items = {},
                     const std::function<void()>& before = {}) {
        // This first start only provides a live Global to write into. resume() starts the program
        // again, so the targets read the flags from the save and not from the fields set here.
        run();
        gs().hit_arr = {};
        for (int h : hits) gs().hit_arr[static_cast<size_t>(h)] = true;
        // The items follow the four empty entries of a new game: {7, 11, 2} gives 0,0,0,0,7,11,2,
        // so item 7 sits in slot #4, 11 in #5 and 2 in #6.
        gs().inv_arr = InvList::new_game();
        for (int i : items) gs().inv_arr.add(i);
        // Must come before resume(), whose new start gets these values from the save alone.
        saves::save(*game->world().root()->get<Global>());
        resume(before);
    }

public:
    // Public because the lambdas in the case table call it through a TargetScene&, and a derived
    // test class cannot reach protected members through a reference to its base. The path must
    // name an existing node, as the result of find is used at once.
    HitScript* target(const std::string& path) { return game->world().find(path)->get<HitScript>(); }
};

TEST_F(TargetScene, StartRebuildsTheLookFromTheHitFlags) {
    struct Case {
        const char* name;
        std::vector<int> hits;
        std::function<void(TargetScene&)> before;
        const char* expect;
    };
    // The room has single-spot boards such as board7 and the multi-spot board10, with spots 10, 11
    // and 12. A found spot shows its sprite and loses its own collider, but the board changes as a
    // whole only when all its flags are set: with {10, 12} spot 11 still takes a drop and the
    // object stays hidden; adding 11 swaps panel for object and disables the board's collider.
    const Case cases[] = {
        {"single spot, not done", {}, nullptr, R"(
            expect active Bg1/board7/panel
            expect inactive Bg1/board7/object
            expect sprite Bg1/board7/panel/7 disabled
            expect collider Bg1/board7 trigger
            expect tag Bg1/board7 Finish
            expect active Bg1/hint7
            expect inactive Bg1/note7
            expect sprite Bg1/board7 enabled
            expect sprite Bg1/board8 disabled
        )"},
        {"single spot, done", {7}, nullptr, R"(
            expect inactive Bg1/board7/panel
            expect active Bg1/board7/object
            expect sprite Bg1/board7/panel/7 enabled
            expect collider Bg1/board7 disabled
            expect inactive Bg1/hint7
            expect active Bg1/note7
        )"},
        {"multi spot, two of three", {10, 12}, nullptr, R"(
            expect sprite Bg1/board10/panel/10 enabled
            expect sprite Bg1/board10/panel/12 enabled
            expect collider Bg1/board10/panel/10 none
            expect collider Bg1/board10/panel/12 none
            expect sprite Bg1/board10/panel/11 disabled
            expect collider Bg1/board10/panel/11 trigger
            expect tag Bg1/board10/panel/11 Finish
            expect active Bg1/board10/panel
            expect inactive Bg1/board10/object
            expect collider Bg1/board10 enabled
        )"},
        {"multi spot, done", {10, 11, 12}, nullptr, R"(
            expect inactive Bg1/board10/panel
            expect active Bg1/board10/object
            expect collider Bg1/board10 disabled
        )"},
        {"multi spot, done, panel stays", {10, 11, 12},
         [](TargetScene& t) { t.target("Bg1/board10")->Panel_Active = true; }, R"(
            expect active Bg1/board10/panel
            expect active Bg1/board10/object
        )"},
        {"no hit indexes counts as done", {},
         [](TargetScene& t) { t.target("Bg1/board8")->hit_arr.clear(); }, R"(
            expect inactive Bg1/board8/panel
            expect active Bg1/board8/object
            expect collider Bg1/board8 disabled
        )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves a full set of flags and starts anew, so nothing carries over from the
        // case before. The wrapper passes the fixture on and skips cases with a null `before`;
        // changes made there, such as an emptied hit_arr, are in place when the targets start.
        resume_with(c.hits, {}, [&] {
            if (c.before) c.before(*this);
        });
        script(c.expect);
    }
}

TEST_F(TargetScene, BoardNumberComesFromTheNameWhenUnset) {
    // Set before the start, so the 4 must win over the 9 in the name. board10 is left alone and
    // gets its 10 from the name.
    resume_with({}, {}, [&] { target("Bg1/board9")->Board_val = 4; });
    EXPECT_EQ(target("Bg1/board10")->Board_val, 10);
    EXPECT_EQ(target("Bg1/board9")->Board_val, 4);
    EXPECT_EQ(target("Bg1/sward_hit1")->Board_val, 0); // "_hit1" is no number
}

// Progress made by real drops survives a new program start.
TEST_F(TargetScene, ReloadShowsDoneTargetsAsTheyWereLeft) {
    resume_with({}, {7, 11, 2});
    // Dragged from the highest slot down, so using an item up cannot renumber a slot still to be
    // dragged. Item 2 stays in the list after its drop, while 11 and 7 are used up.
    script(R"(
        drag inventory/Boxes/#6/2 Bg1/sward_hit1
        drag inventory/Boxes/#5/11 Bg1/board10/panel/11
        drag inventory/Boxes/#4/7 Bg1/board7
        wait 0.5
        expect missing Bg1/board7/panel
        expect state inv_arr 0,0,0,0,2
    )");
    // The test saves nothing after the drops, so what follows holds only if the drops saved the
    // flags and the list themselves.
    resume();
    // The drop removed board7's panel, but the newly loaded scene has it again, so now it is there
    // and inactive. board10 has one spot of three and keeps its panel.
    script(R"(
        expect state hit_arr[7] true
        expect inactive Bg1/board7/panel
        expect active Bg1/board7/object
        expect collider Bg1/board7 disabled
        expect active Bg1/note7
        expect sprite Bg1/board10/panel/11 enabled
        expect collider Bg1/board10/panel/11 none
        expect collider Bg1/board10/panel/10 trigger
        expect active Bg1/board10/panel
        expect inactive Bg1/sward_hit1/panel
        expect active Bg1/sward_hit1/object
        expect collider Bg1/sward_hit1 disabled
        expect collider Bg1/sward_hit2 trigger
        expect state inv_arr 0,0,0,0,2
    )");
}

TEST_F(TargetScene, DoneLookShowsAfterTheGivenTime) {
    resume_with({});
    // At 60 frames a second 0.3 s is 18 frames. The checks fall at 17 and 19, one frame to either
    // side, so the exact frame of the change does not matter.
    script(R"(
        call Bg1/board8 HitScript.object_mc_visible_fun 0.3
        frames 17
        expect inactive Bg1/board8/object
        frames 2
        expect active Bg1/board8/object
    )");
}

TEST_F(TargetScene, DoneListsSkipNodesThatHaveGone) {
    resume_with({});
    // A listed node destroyed since the scene was loaded.
    HitScript* seven = target("Bg1/board7");
    game->world().find("Bg1/note7")->destroy();
    // A destroyed node can still be found until the step ends, so one frame has to pass before
    // note7 is really gone.
    game->step(1);
    // Called directly, since board7 is not done and its start left hint7 showing. The call has to
    // pass over the missing note7 and still hide hint7.
    seven->hide_show_fun();
    script("expect inactive Bg1/hint7\nexpect missing Bg1/note7");
}

TEST(TargetCheck, NamesEveryFaultOfTargetsAndItems) {
    SceneLoadResult loaded = load_scene(std::string(LK_TEST_DATA) + "/items_use/check", game_registry());
    ASSERT_TRUE(loaded.ok());
    std::vector<std::string> found;
    // Path and message are joined in the order the check reports them, so the comparison below
    // also fails on a changed order or an extra finding.
    for (const Finding& f : test::scene_errors(*loaded.scene->root))
        found.push_back(f.node->path() + ": " + f.message);
    // One mistake can give several findings: board2 lists 12 after 10, which breaks the run of
    // numbers and also names a spot that its panel does not have.
    const std::vector<std::string> expected = {
        "room/target1: a target's name must contain \"board\" (the item drop looks for it)",
        "room/board2: hit_arr: the entries of a multi-spot target must be consecutive, found 12 after 10",
        "room/board2: no spot \"panel/12\" for hit_arr entry 12",
        "room/board3: hit_arr: 105 is outside 0 to 104",
        "room/board3: Saw_Another_Hint: -1 is outside 0 to 104",
        "room/board4: the final target (char_scale not 0) has no child \"char\"",
        "iBox/abc: an item's name must be its item number from 0 to 104, found \"abc\"",
        "iBox/105: an item's name must be its item number from 0 to 104, found \"105\"",
        "iBox/19: item 19 opens an inner view, but zoom_container has no \"inner2\"",
    };
    EXPECT_EQ(found, expected);

    // The scene the other tests play is clean.
    SceneLoadResult good = load_scene(std::string(LK_TEST_DATA) + "/items_use", game_registry());
    ASSERT_TRUE(good.ok());
    EXPECT_TRUE(test::scene_errors(*good.scene->root).empty());
}

} // namespace
} // namespace lk::test
