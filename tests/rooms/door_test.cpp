// Doors, driven by real presses on the doors scene.
#include <algorithm>

#include "engine/scene_loader.h"
#include "platform/components.h"
#include "platform/registry.h"
#include "rooms/button_door_fixture.h"
#include "rooms/door_script.h"

namespace lk::test {
namespace {

// Adds a reader for the play count of effects/open, the effect these tests expect when a door
// opens.
class DoorScene : public SceneRun {
protected:
    // The count is a running total for the started scene, so a later check that still reads 1
    // means no further play.
    int effect_plays() { return node("effects/open")->get<ParticleEffect>()->plays; }
};

// The door's flag index comes from its name, so door3 sets door_arr[3]. The clue it marks is
// configured separately, here seen_arr[7].
TEST_F(DoorScene, NumberFromTheNameAndTheOpenLookAfterAReload) {
    start("doors");
    // The second save check expects 0 although the first press saved once, so the count does not
    // add up over the whole script.
    script(R"(
        expect active Bg1/door3/panel
        expect inactive Bg1/door3/object
        expect active Bg1/behind_closed
        click Bg1/door3
        expect state door_arr[3] true
        expect state seen_arr[7] true
        expect saves 1
        expect sound Dooropen_snd
        expect inactive Bg1/door3/panel
        expect active Bg1/door3/object
        expect inactive Bg1/behind_closed
        expect active Bg1/behind_open
        expect collider Bg1/door3 disabled
        # Open for good: another press does nothing more.
        click Bg1/door3
        expect saves 0
    )");
    EXPECT_EQ(effect_plays(), 1);
    // Counting the flags catches a press that also sets a door other than 3.
    EXPECT_EQ(std::count(gs().door_arr.begin(), gs().door_arr.end(), true), 1);

    // The flags outlive the restart while the nodes are loaded afresh, so the open look must be
    // rebuilt from door_arr. gate8 has no flag set and must stay closed, and rebuilding must not
    // save.
    start("doors");
    script(R"(
        expect state door_arr[3] true
        expect inactive Bg1/door3/panel
        expect active Bg1/door3/object
        expect inactive Bg1/behind_closed
        expect active Bg1/behind_open
        expect active Bg1/gate8/panel
        expect saves 0
    )");
}

TEST_F(DoorScene, ZoomingDoorWaitsForAnOpenView) {
    start("doors");
    script(R"(
        click Bg1/gate8
        expect state door_arr[8] false
        expect state seen_arr[9] false
        expect saves 0
        expect active Bg1/gate8/panel
    )");
    // The flag is set by hand, so the same press now differs only in whether a view counts as
    // open.
    gs().zoom = true;
    script(R"(
        click Bg1/gate8
        expect state door_arr[8] true
        expect state seen_arr[9] true
        expect saves 1
        expect active Bg1/gate8/object
    )");
}

TEST_F(DoorScene, MoveClipEffectAndEveryColliderGoOff) {
    start("doors");
    script(R"(
        expect inactive Bg1/cup_inside
        click Bg1/cupboard
        expect state door_arr[4] true
        expect active Bg1/cup_inside
        expect active Bg1/cupboard/object
    )");
    EXPECT_EQ(effect_plays(), 1);

    // draw6 carries a collider of its own and the one start adds; both go off.
    EXPECT_EQ(node("Bg1/draw6")->get_all<BoxCollider>().size(), 2u);
    // The effect total was already 1 from the cupboard, so 1 after this press means draw6 added
    // nothing.
    script("click Bg1/draw6\nexpect state door_arr[6] true\nexpect sound Dooropen_snd");
    EXPECT_EQ(effect_plays(), 1) << "open_eff is off for draw6";
    for (BoxCollider* c : node("Bg1/draw6")->get_all<BoxCollider>()) EXPECT_FALSE(c->enabled());
}

// bins11 takes item 12. The first press empties the slot and saves twice, where door3 above saved
// once without using an item.
TEST_F(DoorScene, ItemIsUsedUpOnEveryPressBeforeTheOpenTest) {
    start("doors");
    gs().inv_arr.add(12);
    script(R"(
        click Bg1/bins11
        expect state door_arr[11] true
        expect state inv_arr 0,0,0,0
        expect saves 2
    )");
    // Open after the reload, its scene collider takes the press: the item is
    // asked for again and is no longer held; the door stays open.
    start("doors");
    // The failed removal is reported as an error and must neither save nor touch the door's flag.
    script(R"(
        expect collider Bg1/bins11 enabled
        click Bg1/bins11
        expect error "inventry obj remove problem....12"
        expect saves 0
        expect state door_arr[11] true
    )");
}

// top and bot show both before and after the door is opened, while panel and object swap with the
// flag.
TEST_F(DoorScene, JustSkewShowsTopAndBottomAtEveryStart) {
    start("doors");
    script(R"(
        expect active Bg1/skew9/top
        expect active Bg1/skew9/bot
        expect active Bg1/skew9/panel
        click Bg1/skew9
        expect state door_arr[9] true
        expect active Bg1/skew9/object
        expect inactive Bg1/skew9/panel
    )");
    start("doors");
    script(R"(
        expect active Bg1/skew9/top
        expect active Bg1/skew9/bot
        expect active Bg1/skew9/object
        expect inactive Bg1/skew9/panel
    )");
}

TEST_F(DoorScene, SlidingDoorMovesItsOwnNodeAndStaysThere) {
    start("doors");
    // The slide runs from (-3, -1.5) to (2, 1) and is over after 0.2 + 0.25 = 0.45 seconds.
    // tween_mc is checked midway and at the end, because moving it instead of the door would be
    // wrong.
    script(R"(
        expect world Bg1/slid5 position -3 -1.5
        click Bg1/slid5
        wait 0.2
        expect world tween_mc position 0 0
        wait 0.25
        expect world Bg1/slid5 position 2 1
        expect world tween_mc position 0 0
        expect state door_arr[5] true
    )");
    start("doors");
    // There is no wait here: a door that is already open must stand at its end position from the
    // start, not slide there again.
    script("expect world Bg1/slid5 position 2 1");
}

TEST(DoorCheck, ReportsNamesAndNumbersOutsideTheFlags) {
    // The broken scene must still load. Its faults are found by the check on the loaded tree, not
    // by the loader.
    auto result = load_scene(std::string(LK_TEST_DATA) + "/doors/broken", game_registry());
    ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].format());
    std::vector<std::string> got;
    for (const Finding& f : test::scene_errors(*result.scene->root))
        if (f.node && f.node->get<Door_script>()) got.push_back(f.node->path() + ": " + f.message);
    // Both lists are sorted, so the order of findings does not matter, but a finding reported
    // twice still fails, which a set would hide.
    std::sort(got.begin(), got.end());
    // Valid numbers run from 0 to 104, so 105 is the first one too high. A number too large for 32
    // bits must be reported in full, not wrapped into range. door3a fails because of the letter
    // after its digits.
    std::vector<std::string> expected = {
        "door105: door number 105 is outside 0 to 104",
        "door2: iobj_remove -1 is outside 0 to 104",
        "door2: saw_another_hint 105 is outside 0 to 104",
        "door3a: door_val is 0 and the name \"door3a\" is not four letters followed by a decimal number",
        "door99999999999: door number 99999999999 is outside 0 to 104",
        "door: door_val is 0 and the name \"door\" is not four letters followed by a decimal number",
        "dr3: door_val is 0 and the name \"dr3\" is not four letters followed by a decimal number",
        "hatch: door number -2 is outside 0 to 104",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);

    auto good = load_scene(std::string(LK_TEST_DATA) + "/doors", game_registry());
    ASSERT_TRUE(good.ok());
    // The message reads f.node without a test, which works because it is evaluated only when the
    // check fails, and then the node exists.
    for (const Finding& f : test::scene_errors(*good.scene->root))
        EXPECT_FALSE(f.node && f.node->get<Door_script>()) << f.node->path() << ": " << f.message;
}

} // namespace
} // namespace lk::test
