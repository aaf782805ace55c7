// Dragging inventory items onto targets and opening inner views, through
// real presses, drags and releases on the headless back end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assembly/game_registry.h"
#include "backends/headless/headless_game.h"
#include "core/global.h"
#include "core/saves.h"
#include "items/hit_script.h"
#include "items/inventory_script.h"
#include "items/slot_column.h"
#include "platform/components.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

// The items test scene: one room of targets, a zoom view with the final
// target, six inner views and an inventory panel built from the save.
class DragScene : public SceneTest {
protected:
    DragScene() : SceneTest("items_use") {}
    // Resumes a saved game whose inventory holds `items` after the four empty
    // entries, with the given hit flags set; the panel builds its slots.
    void resume_with(const std::vector<int>& items, const std::vector<int>& hits = {}) {
        run();
        gs().inv_arr = InvList::new_game();
        for (int i : items) gs().inv_arr.add(i);
        gs().hit_arr = {};
        gs().seen_arr = {};
        for (int h : hits) gs().hit_arr[static_cast<size_t>(h)] = true;
        saves::save(*game->world().root()->get<Global>());
        run();
        script("click Title/Play_Page/Resume\nframes 2");
        script("expect saves " + std::to_string(game->platform().storage().write_count()));
        ASSERT_EQ(slot_column::slots(node("inventory/Boxes")).size(), gs().inv_arr.size());
    }

    // The item node of inventory entry i.
    std::string item(size_t i) { return "inventory/Boxes/#" + std::to_string(i) + "/" + std::to_string(gs().inv_arr[i]); }

    // The panel and the list stay in step: slot i shows entry i.
    void expect_panel_matches_list() {
        std::vector<Node*> slots = slot_column::slots(node("inventory/Boxes"));
        ASSERT_EQ(slots.size(), gs().inv_arr.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            Node* shown = slots[i]->child(gs().inv_arr[i]);
            EXPECT_TRUE(shown && shown->active_self()) << "slot " << i;
        }
    }
};

// One target of each single-spot look: a picture of the placed item, none,
// a panel that stays, and a panel with an animation.
TEST_F(DragScene, SingleSpotDropRecordsTheHitUsesTheItemUpAndSaves) {
    struct Case {
        int item;
        int frames_to_open; // until "object" shows, counted from the release frame
        bool panel_stays;
    };
    const Case cases[] = {{7, 18, false}, {8, 6, false}, {9, 0, true}, {3, 24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("item " + std::to_string(c.item));
        resume_with({5, c.item});
        const std::string board = "Bg1/board" + std::to_string(c.item);
        const std::string n = std::to_string(c.item);
        script("expect collider " + board + " trigger\nexpect tag " + board + " Finish\n"
               "drag " + item(5) + " " + board + "\n"
               "expect log \"init_drag_val" + n + "\"\n"
               "expect log \"hit_node..." + "board" + n + "\"\n"
               "expect log \"singlehit...drag_val.." + n + "hit_val..0board_name......Root\"\n"
               "expect log \"board...nameboard" + n + "\"\n"
               "expect log \"hit...True\"\n"
               "expect state hit_arr[" + n + "] true\n"
               "expect sound Dooropen_snd\n"
               "expect collider " + board + " disabled\n"
               "expect saves 2\n" // the removal's and the drop's own
               "expect state inv_arr 0,0,0,0,5\n"
               "expect world effects/hit position " + (c.item == 7 ? "-3 1.5" : c.item == 8 ? "-1.5 1.5" : c.item == 9 ? "0 1.5" : "1.5 1.5"));
        if (c.frames_to_open > 0) {
            // Within a frame of the delay: the panel stays until the done look shows.
            script("frames " + std::to_string(c.frames_to_open - 1) + "\nexpect inactive " + board + "/object\n" +
                   "expect active " + board + "/panel\nframes 2\nexpect active " + board + "/object");
        } else {
            script("expect active " + board + "/object");
        }
        script("frames 1\nexpect " + std::string(c.panel_stays ? "active " : "missing ") + board + "/panel");
        expect_panel_matches_list();
    }
}

TEST_F(DragScene, DoneListsAndPictureFollowTheCompletingDrop) {
    resume_with({7});
    script(R"(
        expect sprite Bg1/board7/panel/7 disabled
        expect active Bg1/hint7
        expect inactive Bg1/note7
        drag inventory/Boxes/#4/7 Bg1/board7
        expect sprite Bg1/board7/panel/7 enabled
        expect inactive Bg1/hint7
        expect active Bg1/note7
    )");
}

// A drop that fits nowhere puts the item back into its slot and saves nothing.
TEST_F(DragScene, MissReturnsTheItemToItsSlot) {
    struct Case {
        const char* name;
        std::vector<int> hits;
        std::string moves; // from a press on the item, ending in a release
        const char* last_contact; // a target touched on the way, or ""
    };
    const Case cases[] = {
        {"wrong item", {}, "move Bg1/board8\nrelease", "board8"},
        {"nothing there", {}, "move Bg1/free\nrelease", ""},
        {"target already done", {7}, "move Bg1/board7\nrelease", ""},
        {"left the target before the release", {}, "move Bg1/board7\nmove Bg1/free\nrelease", "board7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resume_with({7}, c.hits);
        script("press inventory/Boxes/#4/7\n" + c.moves);
        if (*c.last_contact) script(std::string("expect log \"hit_node...") + c.last_contact + "\"");
        script(R"(
            expect log "hit...False"
            expect local inventory/Boxes/#4/7 position 0 0 0
            expect state inv_arr 0,0,0,0,7
            expect saves 0
        )");
        EXPECT_EQ(gs().hit_arr[8], false);
        EXPECT_EQ(gs().hit_arr[7], !c.hits.empty());
    }
}

// A target destroyed under the held item ends the contact without a call;
// the release must not take the gone node for a target.
TEST_F(DragScene, ReleaseOverADestroyedTargetIsAMiss) {
    resume_with({7});
    script("press inventory/Boxes/#4/7\nmove Bg1/board7\nexpect field inventory/Boxes/#4/7 Inventory_Script.hitted true");
    node("Bg1/board7")->destroy();
    script(R"(
        frames 1
        release
        expect log "hit...False"
        expect local inventory/Boxes/#4/7 position 0 0 0
        expect state hit_arr[7] false
    )");
}

TEST_F(DragScene, MultiSpotFillsByItemNumberOrBySpot) {
    // Hit_Type 2: the item's own flag, whichever spot it lands on; items
    // outside 10 to 12 are refused.
    resume_with({13, 11});
    script(R"(
        expect tag Bg1/board10/panel/11 Finish
        expect collider Bg1/board10/panel/11 trigger
        drag inventory/Boxes/#4/13 Bg1/board10/panel/10
        expect log "13multihit...drag_val_start..10drag_val_end..12board_name......board10"
        expect log "hit...False"
        expect saves 0
        drag inventory/Boxes/#5/11 Bg1/board10/panel/10
        expect log "11multihit...drag_val_start..10drag_val_end..12board_name......board10"
        expect log "hit...True"
        expect state hit_arr[11] true
        expect state hit_arr[10] false
        expect sound Objhit_snd
        expect sprite Bg1/board10/panel/11 enabled
        expect collider Bg1/board10/panel/11 disabled
        expect sprite Bg1/board10/panel/10 disabled
        expect state inv_arr 0,0,0,0,13
        expect saves 2
        wait 0.6
        expect inactive Bg1/board10/object
        expect active Bg1/board10/panel
    )");
    expect_panel_matches_list();

    // Hit_Type 1: the flag of the spot it lands on.
    resume_with({12});
    node("Bg1/board10")->get<HitScript>()->Hit_Type = 1;
    script(R"(
        drag inventory/Boxes/#4/12 Bg1/board10/panel/10
        expect log "hit...True"
        expect state hit_arr[10] true
        expect state hit_arr[12] false
        expect sprite Bg1/board10/panel/10 enabled
        expect state inv_arr 0,0,0,0
    )");
}

TEST_F(DragScene, LastSpotCompletesTheMultiSpotTarget) {
    resume_with({11}, {10, 12});
    script(R"(
        drag inventory/Boxes/#4/11 Bg1/board10/panel/11
        expect sound Objhit_snd
        expect sound Dooropen_snd
        expect state seen_arr[9] true
        expect collider Bg1/board10 disabled
        frames 29
        expect inactive Bg1/board10/object
        expect active Bg1/board10/panel
        frames 2
        expect active Bg1/board10/object
        expect missing Bg1/board10/panel
    )");
}

// Each reusable item comes back after its first target and is used up by
// its second.
TEST_F(DragScene, ReusableItemServesBothOfItsTargets) {
    struct Case {
        int item;
        const char *first, *second;
        int first_index, second_index;
    };
    const Case cases[] = {{2, "sward_hit1", "sward_hit2", 2, 51}, {20, "blade_hit1", "blade_hit2", 52, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        resume_with({5, c.item});
        const std::string it = item(5), n = std::to_string(c.item);
        const std::string first = std::string("Bg1/") + c.first, second = std::string("Bg1/") + c.second;
        script("drag " + it + " " + first + "\n"
               "expect log \"hit...ffgfgfdg\"\nexpect log \"hit...True\"\n"
               "expect state hit_arr[" + std::to_string(c.first_index) + "] true\n"
               "expect state hit_arr[" + std::to_string(c.second_index) + "] false\n"
               "expect sound Dooropen_snd\n"
               "expect active " + first + "/object\n"
               "expect collider " + first + " disabled\n"
               "expect field " + it + " Inventory_Script.repeat_hit true\n"
               "expect local " + it + " position 5000 5000 1000\n"
               "expect state inv_arr 0,0,0,0,5," + n + "\n"
               "expect saves 1\n"
               "frames 88\nexpect local " + it + " position 5000 5000 1000\n"
               "frames 2\nexpect local " + it + " position 0 0 0\n"
               "frames 1\n" // its collider comes back with the next per-frame step
               "drag " + it + " " + second + "\n"
               "expect state hit_arr[" + std::to_string(c.second_index) + "] true\n"
               "expect state inv_arr 0,0,0,0,5\n"
               "expect missing " + it + "\n"
               "expect saves 2");
        expect_panel_matches_list();
    }
}

TEST_F(DragScene, TableItemsOpenInnerViewsFromTheRoom) {
    resume_with({5, 1});
    script(R"(
        press inventory/Boxes/#5/1
        expect log "iobj0"
        expect log "iobj1...inner1...seen0"
        expect state seen_arr[0] true
        expect state inner_open true
        expect state current_inner_num 1
        expect field inventory/Boxes/#5/1 Inventory_Script.dragging false
        expect inactive inventory/Boxes/#5/1
        expect inactive Bg1
        expect inactive inventory/left_arw
        expect inactive inventory/right_arw
        expect active zoom_container/ibg
        expect active zoom_container/inner1
        release
        expect no-log "hit...False"
        frames 1
        expect active zoom_container/zoom_close
    )");
    EXPECT_EQ(gs().current_inner_box, node("inventory/Boxes/#5/1"));
    script(R"(
        click zoom_container/zoom_close
        expect log "zoom_closeFalse"
        frames 1
        expect state inner_open false
        expect active Bg1
        expect active inventory/Boxes/#5/1
        expect inactive zoom_container/inner1
        expect inactive zoom_container/ibg
        expect inactive zoom_container/zoom_close
    )");
}

TEST_F(DragScene, InnerViewOverAZoomViewAndTableItemsDragWhileItIsOpen) {
    resume_with({1, 19});
    // A zoom view is open, as its hotspot leaves it.
    gs().zoom = true;
    gs().current_zoom = 1;
    node("Bg1")->set_active(false);
    node("zoom_container/zoom1")->set_active(true);
    script(R"(
        press inventory/Boxes/#5/19
        release
        expect log "iobj19...inner2...seen5"
        expect state seen_arr[5] true
        expect inactive zoom_container/zoom1
        expect active zoom_container/inner2
        expect active zoom_container/zoom_close
        press inventory/Boxes/#4/1
        expect log "iobj0"
        expect log "init_drag_val1"
        expect inactive zoom_container/inner1
        expect state current_inner_num 2
        release
        expect log "hit...False"
        wait 0.3
        click zoom_container/zoom_close
        expect log "zoom_closeTrue"
        frames 1
        expect active zoom_container/zoom1
        expect active inventory/Boxes/#5/19
        expect inactive zoom_container/inner2
        expect inactive Bg1
        expect active zoom_container/zoom_close
    )");
}

TEST_F(DragScene, FinalTargetStartsTheEndOfTheGame) {
    resume_with({5, 30});
    gs().zoom = true;
    gs().current_zoom = 1;
    node("Bg1")->set_active(false);
    node("zoom_container/zoom1")->set_active(true);
    script(R"(
        frames 1
        drag inventory/Boxes/#5/30 zoom_container/zoom1/board30
        expect log "singlehit...drag_val..30hit_val..0board_name......zoom_container"
        expect log "hit...True"
        expect state hit_arr[30] true
        expect state Inventory_Script.game_end true
        expect state Inventory_Script.char_scale 1.5
        expect state Inventory_Script.HitScript zoom_container/zoom1/board30
        expect state mouse_enabled false
        expect sound Dooropen_snd
        expect stopped Bg_snd
        expect local inventory/Boxes/#5/30 position 5000 5000 1000
        expect state inv_arr 0,0,0,0,5,30
        expect saves 1
    )");
    auto* item = node("inventory/Boxes/#5/30")->get<Inventory_Script>();
    EXPECT_TRUE(item->is_invoking<&Inventory_Script::game_complete_fun>());
    script("frames 28");
    EXPECT_TRUE(item->is_invoking<&Inventory_Script::game_complete_fun>());
    script("frames 2");
    EXPECT_FALSE(item->is_invoking<&Inventory_Script::game_complete_fun>());
}

// The slot collider is on exactly inside the visible window of the column
// or anywhere left of it; the empty look never.
TEST_F(DragScene, SlotColliderFollowsTheVisibleWindow) {
    resume_with({7});
    Node* seven = node("inventory/Boxes/#4/7");
    struct Case {
        float x, y;
        bool on;
    };
    const Case cases[] = {{2.6f, 5, true},     {-3, -100, true},     {2.61f, 0, true},   {3.5f, 1.3f, true},
                          {3.5f, 1.31f, false}, {3.5f, -1.8f, true}, {3.5f, -1.81f, false}, {2.61f, 1.31f, false}};
    for (const Case& c : cases) {
        seven->set_position({c.x, c.y, 0});
        game->step(1);
        EXPECT_EQ(seven->get<BoxCollider>()->enabled(), c.on) << c.x << ", " << c.y;
    }
    seven->set_local_position({0, 0, 0});
    Node* empty = node("inventory/Boxes/#0/0");
    empty->set_position({0, 0, 0});
    game->step(1);
    EXPECT_FALSE(empty->get<BoxCollider>()->enabled());

    // Scrolled below the window, an item cannot be pressed.
    resume_with({7, 8, 9, 3, 24});
    script(R"(
        expect collider inventory/Boxes/#4/7 disabled
        press inventory/Boxes/#4/7
        release
        expect no-log "iobj0"
        expect collider inventory/Boxes/#5/8 enabled
    )");
}

} // namespace
} // namespace lk::test
