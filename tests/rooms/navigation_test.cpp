// Moving between rooms: the HUD arrows, jump arrows, the click lock, the
// clues a room marks as seen, and the room-change effect.
#include <algorithm>
#include <set>

#include "engine/scene_loader.h"
#include "platform/components.h"
#include "platform/registry.h"
#include "rooms/bgmove.h"
#include "rooms/rooms_fixture.h"

namespace lk::test {
namespace {

// A move takes bgmove_enable from 0 to 1 on the press, to 2 on the release and back to 0 once the
// move is over. A neighbour number of 0 means there is no room on that side, so its arrow is
// hidden.
TEST_F(RoomsScene, WalkingRightThenLeftRestoresTheFirstRoomsArrows) {
    play();
    // Each room gives the shared HUD arrows its own rotation: the right arrow is at 30 degrees in
    // room 1 and 0 in room 2. Coming back must restore 30, not keep what room 2 left.
    script(R"(
        expect active Bg1
        expect inactive inventory/left_arw
        expect active inventory/right_arw
        expect local inventory/right_arw rotation 0 0 30
        expect order inventory/right_arw 301
        expect order Bg1/go_3 0

        press inventory/right_arw
        wait 0.2
        expect log "click_funTrue"
        expect local inventory/right_arw scale 0.9 0.9 1
        expect state Bgmove.bgmove_enable 1
        expect state Bgmove.temp_bgscale 1,1,1
        release
        expect log "current_bg2"
        expect sound Bgmove_snd
        expect state current_bg 2
        expect state mouse_enabled false
        expect state Bgmove.bgmove_enable 2
        expect inactive Bg1
        expect active Bg2
        expect active inventory/left_arw
        expect local inventory/left_arw rotation 0 0 180
        frames 1
        expect order inventory/left_arw 301
        expect local inventory/right_arw rotation 0 0 0
        expect state left_bg_num 1
        expect state right_bg_num 3
        wait 0.15
        expect state mouse_enabled true
        expect state Bgmove.bgmove_enable 0
        expect local inventory/right_arw scale 1 1 1

        click inventory/left_arw
        expect log "current_bg1"
        wait 0.15
        expect state current_bg 1
        expect active Bg1
        expect inactive Bg2
        expect inactive inventory/left_arw
        expect active inventory/right_arw
        expect local inventory/right_arw rotation 0 0 30
        expect state left_bg_num 0
        expect state right_bg_num 2
    )");
}

// The room number is read from the fourth character of the arrow's name on, so go_3 leads to room
// 3 whatever the current room's neighbours are.
TEST_F(RoomsScene, ArrowsElsewhereJumpToTheRoomInTheirName) {
    play();
    // go_3 must return to full scale even though its room, Bg1, is already hidden by then.
    script(R"(
        press Bg1/go_3
        wait 0.2
        expect local Bg1/go_3 scale 0.9 0.9 1
        release
        expect log "current_bg3"
        expect state current_bg 3
        expect inactive Bg1
        expect active Bg3
        expect active inventory/left_arw
        expect local inventory/left_arw rotation 0 0 90
        expect inactive inventory/right_arw
        wait 0.15
        expect local Bg1/go_3 scale 1 1 1

        # An arrow inside a number lock gets no press feedback.
        press Bg3/lockpad/go_1
        wait 0.2
        expect local Bg3/lockpad/go_1 scale 1 1 1
        release
        expect log "current_bg1"
        expect active Bg1
    )");
}

// Two locks guard a move: mouse_enabled turns the press away at once, and bgmove_enable stops a
// second move while the first still runs.
TEST_F(RoomsScene, PressesDuringAMoveAreIgnored) {
    play();
    script(R"(
        click inventory/right_arw
        click inventory/left_arw
        expect log "click_funFalse"
        expect state current_bg 2
        expect local inventory/left_arw scale 1 1 1
    )");
    // The click lock holds on its own even with the input lock free.
    gs().mouse_enabled = true;
    // The log says True because the input lock lets the press through, yet the room stays 2 while
    // bgmove_enable is 2. After 0.15 seconds the same click works.
    script(R"(
        click inventory/left_arw
        expect log "click_funTrue"
        expect state Bgmove.bgmove_enable 2
        expect state current_bg 2
        expect no-log "current_bg1"
        wait 0.15
        click inventory/left_arw
        expect log "current_bg1"
    )");
}

// Covers two ways a held arrow can miss its normal release. In both, bgmove_enable must fall back
// from 1 to 0 and the arrow must regain its scale, or later clicks would stay blocked.
TEST_F(RoomsScene, ArrowsNeverFreeze) {
    play();
    // Another action takes the input lock between the press and the release.
    script("press inventory/right_arw\nwait 0.2");
    // The lock is taken while the arrow is down, so the release must cancel the press without
    // changing rooms.
    gs().mouse_enabled = false;
    script(R"(
        release
        expect state Bgmove.bgmove_enable 0
        expect state current_bg 1
        expect active Bg1
        expect no-log "current_bg2"
        wait 0.2
        expect local inventory/right_arw scale 1 1 1
    )");
    gs().mouse_enabled = true;
    script("click inventory/right_arw\nexpect log \"current_bg2\"\nwait 0.15");

    // The HUD is hidden while an arrow is held, so its release never comes.
    script("press inventory/left_arw\nwait 0.2");
    // Hiding the parent takes the arrow away in mid-press, so the reset cannot depend on the
    // release reaching it.
    node("inventory")->set_active(false);
    script("release");
    node("inventory")->set_active(true);
    script(R"(
        expect state Bgmove.bgmove_enable 0
        expect local inventory/left_arw scale 1 1 1
        click inventory/left_arw
        expect log "current_bg1"
    )");
}

TEST_F(RoomsScene, ARoomMarksItsCluesOnlyWhenFirstShown) {
    play();
    // Saves are compared with a baseline, so those made while getting into the game do not count.
    int before = saves();
    script("click inventory/right_arw\nframes 1");
    EXPECT_TRUE(gs().seen_arr[3]);
    EXPECT_TRUE(gs().seen_arr[7]);
    EXPECT_EQ(std::count(gs().seen_arr.begin(), gs().seen_arr.end(), true), 2);
    // Room 2 marks clues 3 and 7, with one save for each.
    EXPECT_EQ(saves() - before, 2);

    before = saves();
    // Wiping the clues makes a second marking visible: if room 2 marked them again on the next
    // visit, seen_arr[3] would turn true.
    gs().seen_arr = {};
    // Each wait lets the move finish, since a click made earlier would be ignored and the walk
    // would end in the wrong room.
    script("wait 0.15\nclick inventory/left_arw\nwait 0.15\nclick inventory/right_arw\nwait 0.15\nexpect active Bg2");
    EXPECT_EQ(saves() - before, 0);
    EXPECT_FALSE(gs().seen_arr[3]);
}

TEST_F(RoomsScene, RoomChangeEffectZoomsOutAndClearsTheBlur) {
    play();
    Node* room = node("Bg1");
    // Three different values show that the effect works relative to the room's own scale and
    // leaves z alone.
    room->set_local_scale({2, 3, 0.5f});
    auto* blur = node("blur_mc")->get<SpriteRenderer>();
    script("call . Global.bg_change_eff\nframes 1\nexpect active blur_mc");
    Vec3 s = room->local_scale();
    // The zoom begins at 1.1 times the room's scale, so x starts at 2 * 1.1 = 2.2 and has shrunk
    // only slightly after one frame. The ratio y / x stays 3 / 2 = 1.5.
    EXPECT_GT(s.x, 2.15f);
    EXPECT_LE(s.x, 2.2f + 1e-5f);
    EXPECT_NEAR(s.y / s.x, 1.5f, 1e-5f);
    EXPECT_EQ(s.z, 0.5f);
    EXPECT_GT(blur->material().at("_Size"), 2.8f);
    EXPECT_LT(blur->material().at("_Size"), 3.0f);

    game->wait(0.5);
    // The zoom must end on the exact starting scale, or repeated room changes would let the room
    // drift. The blur lasts longer: it is still above 0 at 0.5 seconds and exactly 0 by 0.7.
    EXPECT_EQ(room->local_scale(), (Vec3{2, 3, 0.5f}));
    EXPECT_GT(blur->material().at("_Size"), 0.0f);
    game->wait(0.2);
    EXPECT_EQ(blur->material().at("_Size"), 0.0f);
    // The overlay stays until the input lock is released.
    script("expect active blur_mc\ncall . Global.mouse_enab_fun\nexpect inactive blur_mc");
}

// What `latchkey check` reports, as "node: message".
std::set<std::string> findings_of(const std::string& folder) {
    auto result = load_scene(std::string(LK_TEST_DATA) + "/" + folder, game_registry());
    // ASSERT macros need a function that returns void, so a failed load is recorded here and an
    // empty set returned.
    EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].format());
    std::set<std::string> out;
    if (!result.ok()) return out;
    // A finding on the scene root, whose path is empty, is written as ".", and one without a node
    // as "-".
    for (auto& f : test::scene_errors(*result.scene->root))
        out.insert((f.node ? (f.node->path().empty() ? std::string(".") : f.node->path()) : std::string("-")) + ": " +
                   f.message);
    return out;
}

TEST(RoomsCheck, ReportsEveryRoomAndHotspotFault) {
    // The intact scene must give no finding on any node, so a new check that is too strict fails
    // here.
    EXPECT_EQ(findings_of("rooms"), std::set<std::string>{});
    // The whole set is compared, so an extra finding fails as well as a missing one. One node can
    // have several: Bg1/zoom4 lacks its view and has two flag numbers outside 0 to 104.
    const std::set<std::string> expected = {
        "zoom_container: zoom_container has no \"bg\"",
        "zoom_container: zoom_container has no \"zoom_close\"",
        "Bg1: seen_true: \"x\" is not a decimal integer",
        "Bg1: seen_true: 105 is outside 0 to 104",
        "Bg1: right_bg_num 9: there is no room \"Bg9\"",
        "Bg1/go_9: arrow \"go_9\": there is no room \"Bg9\"",
        "Bg1/jump: arrow \"jump\" names no room number from its fourth character on",
        "Bg1/hotspot: hotspot \"hotspot\" has zoom_num 0 and its name is not \"zoom<n>\"",
        "Bg1/zoom4: zoom_container has no \"zoom4\"",
        "Bg1/zoom4: seen_var 200 is outside 0 to 104",
        "Bg1/zoom4: solve_zoom_var -1 is outside 0 to 104",
        "Bg1/zoom200: zoom number 200 is outside 0 to 104",
        "Bg1/zoom7: hotspot of zoom number 3 must be named \"zoom3\" for its solve step to find it",
        "Bg1/group/zoom3: hotspot \"zoom3\" is not a direct child of a room \"Bg<n>\"",
        "Hall/zoom3: hotspot \"zoom3\" is not a direct child of a room \"Bg<n>\"",
    };
    EXPECT_EQ(findings_of("rooms/broken"), expected);
}

} // namespace
} // namespace lk::test
