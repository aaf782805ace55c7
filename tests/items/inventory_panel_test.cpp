// The inventory panel: building it from the list, the add animation of a
// collect, removing items and scrolling, on the items test scene.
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
#include "items/slot_column.h"
#include "platform/components.h"
#include "platform/world.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

class PanelScene : public SceneTest {
protected:
    PanelScene() : SceneTest("items_panel") {}
    // A resumed game whose saved inventory is `items`.
    void resume_with(const std::vector<int>& items) {
        run();
        gs().inv_arr = InvList();
        for (int v : items) gs().inv_arr.add(v);
        saves::save(*game->world().root()->get<Global>());
        run();
        script("click Title/Play_Page/Resume\nframes 1");
    }

    Node* boxes() { return game->world().find("inventory/Boxes"); }
    std::vector<Node*> slots() { return slot_column::slots(boxes()); }
    // The item each slot shows: its one active child, -1 for none or several.
    std::vector<int> shown() {
        std::vector<int> out;
        for (Node* s : slots()) {
            int item = -1, count = 0;
            for (int i = 0; i < s->child_count(); ++i)
                if (s->child(i)->active_self()) item = i, ++count;
            out.push_back(count == 1 ? item : -1);
        }
        return out;
    }
    void expect_ys(const std::vector<float>& want) {
        auto column = slots();
        ASSERT_EQ(column.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(column[i]->local_position().y, want[i], 1e-4) << "slot " << i;
            EXPECT_EQ(column[i]->local_position().x, 0) << "slot " << i;
        }
    }
    std::vector<int> inventory() { return gs().inv_arr.items(); }
};

TEST_F(PanelScene, NewGameShowsFourEmptySlotsWithTheSlotCollider) {
    play();
    expect_ys({-2.4f, -1.6f, -0.8f, 0});
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0}));
    for (Node* s : slots()) {
        // Kept at the template's world scale (0.9 under a column of scale 1).
        EXPECT_NEAR(s->local_scale().x, 0.9f, 1e-5);
        EXPECT_TRUE(s->active_self());
        auto* c = s->child(0)->get<BoxCollider>();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->trigger);
        EXPECT_NEAR(c->size.x, 1.0f, 1e-5); // 0.5 / 0.5: half a slot wide
        EXPECT_NEAR(c->size.y, 1.0f, 1e-5);
    }
    // The template itself is left alone.
    EXPECT_EQ(game->world().find("iBox/0")->get<BoxCollider>(), nullptr);
}

TEST_F(PanelScene, LoadedListGivesOneSlotPerEntryNewestOnTop) {
    resume_with({0, 0, 0, 0, 5, 9, 7});
    expect_ys({-4.8f, -4.0f, -3.2f, -2.4f, -1.6f, -0.8f, 0});
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 5, 9, 7}));
    auto column = slots();
    // Item 5 is scaled (0.25, 0.5): its collider still measures 0.5 x 0.5 in the slot.
    auto* five = column[4]->child(5)->get<BoxCollider>();
    ASSERT_NE(five, nullptr);
    EXPECT_NEAR(five->size.x, 2.0f, 1e-5);
    EXPECT_NEAR(five->size.y, 1.0f, 1e-5);
    // Item 9 brings its own collider, which is kept as it is.
    auto colliders = column[5]->child(9)->get_all<BoxCollider>();
    ASSERT_EQ(colliders.size(), 1u);
    EXPECT_NEAR(colliders[0]->size.x, 0.3f, 1e-5);
    EXPECT_FALSE(colliders[0]->trigger);
}

TEST_F(PanelScene, CollectShiftsTheColumnThenPlacesTheSlotAndFreesInput) {
    play();
    script(R"(
        press Bg1/obj7
        expect log "0.966001"
        expect log "come222"
        expect active Box
        release
        frames 34
        expect local Box scale 90 100 0
        frames 6
        expect missing inventory/Boxes/#4
        expect active Box
        expect state mouse_enabled false
        frames 1
        expect inactive Box
        expect active inventory/Boxes/#4/7
        expect local inventory/Boxes/#4 position 0 0 0
        expect inactive tween_mc/7
        expect inactive tween_mc/effect
        expect collider inventory/Boxes/#4/7 trigger
        expect state tween_val 7
        frames 17
        expect state mouse_enabled false
        frames 1
        expect state mouse_enabled true
        expect state tween_val 0
    )");
    expect_ys({-3.2f, -2.4f, -1.6f, -0.8f, 0});
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 7}));
}

TEST_F(PanelScene, ShiftTakesThreeTenthsOfASecond) {
    play();
    script("press Bg1/obj7\nrelease\nframes 8");
    // Half-way through the 0.3 s shift the empty slots are on their way down.
    auto column = slots();
    ASSERT_EQ(column.size(), 4u);
    float top = column[3]->local_position().y;
    EXPECT_LT(top, -0.05f);
    EXPECT_GT(top, -0.8f);
    script("frames 9");
    expect_ys({-3.2f, -2.4f, -1.6f, -0.8f});
}

TEST_F(PanelScene, CollectBringsAScrolledColumnBack) {
    resume_with({0, 0, 0, 0, 0, 0, 0, 0, 0});
    script(R"(
        click inventory/ipanel_down
        wait 0.6
        expect world inventory/Boxes position 3.5 1.766001
        press Bg1/obj7
        expect log "1.766001"
        expect log "come111"
        release
        wait 0.7
        expect world inventory/Boxes position 3.5 0.966001
        expect local inventory/Boxes/#9 position 0 0 0
    )");
}

TEST_F(PanelScene, ScrollLimitsAndTheScrollLock) {
    struct Case {
        const char* what;
        int entries;
        const char* clicks; // script run first
        const char* button;
        float want_y;       // world y of Boxes after the last click and 0.6 s
    };
    const Case cases[] = {
        // Child 3 sits 0.8 x (n - 4) below the top slot at 0.966001.
        {"eight slots: the topmost empty one is above -2.5", 8, "", "ipanel_down", 0.966001f},
        {"nine slots: it is below -2.5", 9, "", "ipanel_down", 1.766001f},
        {"newest slot below 1.0", 9, "", "ipanel_up", 0.966001f},
        {"down then up comes back", 9, "click inventory/ipanel_down\nwait 0.6", "ipanel_up", 0.966001f},
        {"a second click within 0.6 s does nothing", 13, "click inventory/ipanel_down\nwait 0.4", "ipanel_down",
         1.766001f},
        {"after 0.6 s it scrolls again", 13, "click inventory/ipanel_down\nwait 0.6", "ipanel_down", 2.566001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resume_with(std::vector<int>(static_cast<size_t>(c.entries), 0));
        script(c.clicks);
        script(std::string("click inventory/") + c.button + "\nwait 0.6");
        EXPECT_NEAR(boxes()->position().y, c.want_y, 1e-4);
        EXPECT_TRUE(gs().i_box_move);
    }
}

TEST_F(PanelScene, ScrollingTakesTheLockUntilTheTimedRelease) {
    resume_with(std::vector<int>(9, 0));
    script(R"(
        click inventory/ipanel_down
        expect state i_box_move false
        frames 35
        expect state i_box_move false
        expect state ibox_moving true
        frames 1
        expect state i_box_move true
        expect state ibox_moving false
    )");
}

TEST_F(PanelScene, RemovingAnItemClosesTheGapBelowIt) {
    resume_with({0, 0, 0, 0, 5, 7, 9});
    script(R"(
        call . Global.iobj_remove_fun 7
        expect saves 1
        expect state inv_arr 0,0,0,0,5,9
        frames 1
    )");
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 5, 9}));
    script("wait 0.3");
    // The slots of 5 and of the empty entries move up one step; 9 stays.
    expect_ys({-4.0f, -3.2f, -2.4f, -1.6f, -0.8f, 0});
}

TEST_F(PanelScene, RemovingWhatIsHeldTwiceTakesTheOlderOne) {
    resume_with({0, 0, 0, 0, 5, 7, 5});
    script("call . Global.iobj_remove_fun 5\nwait 0.3");
    EXPECT_EQ(inventory(), (std::vector<int>{0, 0, 0, 0, 7, 5}));
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 7, 5}));
    expect_ys({-4.0f, -3.2f, -2.4f, -1.6f, -0.8f, 0});
}

TEST_F(PanelScene, RemovingWhatIsNotHeldOnlyLogs) {
    resume_with({0, 0, 0, 0, 5});
    script(R"(
        call . Global.iobj_remove_fun 11
        expect error "inventry obj remove problem....11"
        wait 0.3
        expect saves 0
        expect state inv_arr 0,0,0,0,5
    )");
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 5}));
}

TEST_F(PanelScene, ACollectRightAfterAUsedUpItemKeepsTheLayout) {
    // obj12 uses item 3 up at 1.0 s, when input is free again; obj7 is
    // pressed at once, while the removal still moves the slots.
    resume_with({0, 0, 0, 0, 3});
    script(R"(
        press Bg1/obj12
        release
        wait 0.98
        expect state inv_arr 0,0,0,0,12
        expect state mouse_enabled true
        press Bg1/obj7
        release
        wait 1
    )");
    EXPECT_EQ(inventory(), (std::vector<int>{0, 0, 0, 0, 12, 7}));
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 12, 7}));
    expect_ys({-4.0f, -3.2f, -2.4f, -1.6f, -0.8f, 0});
}

TEST_F(PanelScene, TwoRemovalsInOneFrameStayInStep) {
    resume_with({0, 0, 0, 0, 5, 7, 9});
    // Both in the same step: the first slot is still a child when the second is looked up.
    script("call . Global.iobj_remove_fun 5\ncall . Global.iobj_remove_fun 9\nwait 0.3");
    EXPECT_EQ(inventory(), (std::vector<int>{0, 0, 0, 0, 7}));
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 7}));
    expect_ys({-3.2f, -2.4f, -1.6f, -0.8f, 0});
}

TEST_F(PanelScene, ARemovalDuringAnotherKeepsTheLayout) {
    resume_with({0, 0, 0, 0, 5, 7, 9});
    script("call . Global.iobj_remove_fun 5\nframes 6\ncall . Global.iobj_remove_fun 7\nwait 0.3");
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 9}));
    expect_ys({-3.2f, -2.4f, -1.6f, -0.8f, 0});
}

} // namespace
} // namespace lk::test
