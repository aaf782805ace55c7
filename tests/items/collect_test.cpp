// Collectible objects: the collect and its flight, the used-up item, the
// appear effect, what survives a reload, and what `latchkey check` reports.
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
#include "engine/scene_loader.h"
#include "items/slot_column.h"
#include "platform/components.h"
#include "platform/registry.h"
#include "platform/world.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

class CollectScene : public SceneTest {
protected:
    CollectScene() : SceneTest("items_panel") {}
    void resume_with(const std::vector<int>& items) {
        run();
        gs().inv_arr = InvList();
        for (int v : items) gs().inv_arr.add(v);
        saves::save(*game->world().root()->get<Global>());
        resume();
    }
    Node* find(const char* path) { return game->world().find(path); }
    std::vector<int> shown() {
        std::vector<int> out;
        for (Node* s : slot_column::slots(find("inventory/Boxes")))
            for (int i = 0; i < s->child_count(); ++i)
                if (s->child(i)->active_self()) out.push_back(i);
        return out;
    }
};

TEST_F(CollectScene, PressTakesTheObjectIntoTheInventoryAndSaves) {
    play();
    Vec2 at = find("Bg1/obj7")->position().xy();
    script(R"(
        expect log "obj_start...7"
        expect saves 1
        press Bg1/obj7
        expect log "objjj...True7False"
        expect log "obj_click7"
        expect state tween_val 7
        expect state mouse_enabled false
        expect state obj_arr[7] true
        expect state inv_arr 0,0,0,0,7
        expect sound objtake_snd
        expect saves 1
        expect missing Bg1/obj7
        expect active tween_mc/7
        expect active tween_mc/effect
        release
    )");
    Node* flight = find("tween_mc");
    // The flight starts where the pointer went down.
    auto* obj_fx = find("effects/collect")->get<ParticleEffect>();
    EXPECT_EQ(obj_fx->plays, 1);
    EXPECT_NEAR(find("effects/collect")->position().x, at.x, 1e-4);
    EXPECT_LT(flight->position().x, 0.0f); // on its way from (-2.5, 0) to the placeholder
    script(R"(
        press Bg1/obj8
        expect state inv_arr 0,0,0,0,7
        expect active Bg1/obj8
        release
        frames 39
        expect local tween_mc position 350 150 0
        expect active inventory/Boxes/#4/7
        expect state mouse_enabled false
        frames 18
        expect state mouse_enabled true
        expect saves 0  # nothing more since the collect
    )");
    // An object whose scene gave it no collider got one from its picture.
    script(R"(
        press Bg1/obj8
        expect state inv_arr 0,0,0,0,7,8
        release
    )");
}

TEST_F(CollectScene, LockedInputOrAFlightInProgressStopsAPress) {
    play();
    struct Case { const char* what; bool mouse; int in_flight; };
    const Case cases[] = {{"input locked", false, 0}, {"another object in flight", true, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gs().mouse_enabled = c.mouse;
        gs().tween_val = c.in_flight;
        int saves = game->platform().storage().write_count();
        script(R"(
            press Bg1/obj7
            release
            expect active Bg1/obj7
            expect state obj_arr[7] false
            expect state inv_arr 0,0,0,0
        )");
        EXPECT_EQ(gs().mouse_enabled, c.mouse);
        EXPECT_EQ(game->platform().storage().write_count(), saves);
    }
}

TEST_F(CollectScene, ACollectThatCannotFinishLeavesTheLockFree) {
    play();
    // A name without a number: nothing happens at all.
    find("Bg1/obj8")->set_name("objX");
    script(R"(
        press Bg1/objX
        release
        expect active Bg1/objX
        expect state mouse_enabled true
        expect state inv_arr 0,0,0,0
    )");
    // No panel to end the collect: it still counts, and releases what it took.
    game->world().root()->get<Global>()->box_add = nullptr;
    script(R"(
        press Bg1/obj7
        expect warning "no inventory panel (box_add) to show the collected item"
        expect state mouse_enabled true
        expect state tween_val 0
        expect state inv_arr 0,0,0,0,7
        release
    )");
}

TEST_F(CollectScene, CollectedObjectsStayGoneAfterAReload) {
    play();
    script("press Bg1/obj7\nrelease\nwait 1");
    resume();
    script(R"(
        expect log "obj_start...7"
        expect missing Bg1/obj7
        expect active Bg1/obj8
        expect state inv_arr 0,0,0,0,7
    )");
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 7}));
}

TEST_F(CollectScene, UsedUpItemLeavesOneSecondAfterTheCollect) {
    resume_with({0, 0, 0, 0, 3, 9});
    script(R"(
        press Bg1/obj12
        expect saves 1
        expect inactive Bg1/obj12
        release
        frames 58
        expect state inv_arr 0,0,0,0,3,9,12
        expect no-log "ccccccccccccccccccccccccccccccc"
        frames 1
        expect log "ccccccccccccccccccccccccccccccc"
        expect state inv_arr 0,0,0,0,9,12
        expect saves 1
        expect state mouse_enabled true
        wait 0.3
    )");
    EXPECT_EQ(shown(), (std::vector<int>{0, 0, 0, 0, 9, 12}));
    // Hidden, not destroyed, so its timed call could run; the next start removes it.
    EXPECT_NE(find("Bg1/obj12"), nullptr);
    resume();
    script("expect missing Bg1/obj12");
}

TEST_F(CollectScene, UsedUpItemThatIsNotHeldOnlyLogs) {
    play();
    script(R"(
        expect saves 1
        press Bg1/obj12
        release
        wait 1
        expect log "ccccccccccccccccccccccccccccccc"
        expect error "inventry obj remove problem....3"
        expect saves 1
        expect state inv_arr 0,0,0,0,12
    )");
}

TEST_F(CollectScene, TheTwoPartItemOfOneGame) {
    struct Case {
        const char* game_name;
        const char* first;      // collected first; the other is collected 1.5 s later
        const char* second;
        const char* after_first;
        const char* after_both;
    };
    const Case cases[] = {
        {"teshara_jan3", "Bg1/obj27", "Bg1/obj28", "0,0,0,0,25,25,27", "0,0,0,0,25,27,28"},
        {"teshgame_july49", "Bg1/obj27", "Bg1/obj28", "0,0,0,0,25,27", "0,0,0,0,27,28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game_name);
        if (game) game->platform().storage().flush(); // the last case's saves land before the folder goes
        std::filesystem::remove_all(save_dir);
        resume_with({0, 0, 0, 0, 25, 25});
        gs().game_name = c.game_name;
        script(std::string("press ") + c.first + "\nrelease\nwait 1.5\nexpect state inv_arr " + c.after_first +
               "\npress " + c.second + "\nrelease\nwait 1.5\nexpect state inv_arr " + c.after_both);
    }
}

TEST_F(CollectScene, AppearEffectPlaysOncePerGame) {
    play();
    Node* obj = find("Bg1/drawer/obj5");
    obj->set_active(true); // the drawer opens
    script(R"(
        expect saves 1
        frames 1
        expect log "obj_start...5"
        expect log "obj_enab"
        expect state obj_eff_arr1[5] true
        expect saves 1
    )");
    // It pops up from 30 % of its size, faded and half a unit high.
    Vec3 s = obj->local_scale();
    EXPECT_GT(s.x, 0.6f);
    EXPECT_LT(s.x, 0.8f);
    EXPECT_NEAR(s.y / s.x, 1.5f, 1e-3);
    EXPECT_GT(obj->local_position().y, 10.4f);
    float alpha = obj->get<SpriteRenderer>()->color().a;
    EXPECT_GT(alpha, 0.4f);
    EXPECT_LT(alpha, 0.6f);
    script(R"(
        frames 23
        expect alpha Bg1/drawer/obj5 1
        expect local Bg1/drawer/obj5 position 0 10 0
        frames 18
        expect local Bg1/drawer/obj5 scale 2 3 1
    )");
    resume();
    find("Bg1/drawer/obj5")->set_active(true);
    script(R"(
        frames 1
        expect log "obj_start...5"
        expect no-log "obj_enab"
        expect local Bg1/drawer/obj5 scale 2 3 1
        expect saves 0
    )");
}

// ---- latchkey check

std::string check_scene_text(const std::string& ibox_children, const std::string& flight_children,
                             const std::string& objects, const std::string& panel = "\"inventory\"") {
    return R"({ "format": "latchkey-scene-1", "root": { "name": "Root",
      "behaviours": [ { "type": "Global", "Canvas": ".", "iBox": "iBox", "Boxes": "inventory/Boxes",
                        "tween_mc": "tween_mc", "box_add": )" +
           panel + R"( } ],
      "children": [
        { "name": "Box" },
        { "name": "iBox", "children": [ )" +
           ibox_children + R"( ] },
        { "name": "inventory", "behaviours": [ { "type": "box_add" } ], "children": [ { "name": "Boxes" } ] },
        { "name": "tween_mc", "children": [ )" +
           flight_children + R"( ] },
        { "name": "Bg1", "children": [ )" +
           objects + R"( ] } ] } })";
}

const char* kSlots = R"({ "name": "{i}", "repeat": { "from": 0, "to": 12 } })";
const char* kPictures = R"({ "name": "{i}", "repeat": { "from": 0, "to": 12 }, "sprite": { "size": [10, 10] } },
                           { "name": "effect" })";
std::string object(const std::string& name, const std::string& settings = "") {
    return R"({ "name": ")" + name + R"(", "sprite": { "size": [10, 10] }, "behaviours": [ { "type": "Object_Collect")" +
           settings + R"( } ] })";
}

TEST(CollectCheck, ReportsWhatTheCollectAndThePanelNeed) {
    struct Case {
        const char* what;
        std::string scene;
        std::vector<std::string> findings; // "node path: message" fragments, in order
    };
    const std::vector<Case> cases = {
        {"a sound scene", check_scene_text(kSlots, kPictures, object("obj12") + "," + object("obj3")), {}},
        {"names and numbers",
         check_scene_text(kSlots, kPictures,
                          object("objX") + "," + object("obj0") + "," + object("obj105") + "," + object("key3") +
                              "," + object("obj4", R"(, "iobj_remove": 105)")),
         {"Bg1/objX: collectible \"objX\" must be named \"obj<k>\" with k from 1 to 104",
          "Bg1/obj0: collectible \"obj0\" must be named",
          "Bg1/obj105: collectible \"obj105\" must be named",
          "Bg1/key3: collectible \"key3\" must be named",
          "Bg1/obj4: iobj_remove 105 is outside 0 to 104"}},
        {"a number the template and the flight lack",
         check_scene_text(kSlots, R"({ "name": "{i}", "repeat": { "from": 0, "to": 12 } }, { "name": "effect" })",
                          object("obj13") + "," + object("obj2")),
         {"Bg1/obj13: the slot template \"iBox\" has no child 13",
          "Bg1/obj13: the flight node \"tween_mc\" has no picture child 13",
          "Bg1/obj2: the flight node \"tween_mc\" has no picture child 2"}},
        {"an empty template",
         check_scene_text("", R"({ "name": "0", "sprite": { "size": [10, 10] } })", ""),
         {"iBox: the slot template has no child 0"}},
        {"template children out of order",
         check_scene_text(R"({ "name": "0" }, { "name": "2" }, { "name": "1" })", kPictures, ""),
         {"iBox/2: slot template child 1 must be named \"1\"", "iBox/1: slot template child 2 must be named \"2\""}},
        {"collectibles without a flight effect or a panel",
         check_scene_text(kSlots, R"({ "name": "{i}", "repeat": { "from": 0, "to": 12 }, "sprite": { "size": [10, 10] } })",
                          object("obj1"), "null"),
         {"the root's box_add (the inventory panel) is not set", "tween_mc: the flight node has no child \"effect\""}},
    };
    const BehaviourRegistry& reg = game_registry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneLoadResult loaded = load_scene_text(c.scene, "", "scene.json", reg);
        ASSERT_TRUE(loaded.ok()) << (loaded.errors.empty() ? "" : loaded.errors[0].format());
        Findings found = test::scene_errors(*loaded.scene->root);
        std::vector<std::string> lines;
        for (auto& f : found) lines.push_back((f.node ? f.node->path() : std::string()) + ": " + f.message);
        ASSERT_EQ(lines.size(), c.findings.size()) << ::testing::PrintToString(lines);
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_NE(lines[i].find(c.findings[i]), std::string::npos) << lines[i];
    }
}

} // namespace
} // namespace lk::test
