// Selecting and moving nodes in a running world, as the window hands the
// designer its pointer, and the panel's account of the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "assembly/game_registry.h"
#include "backends/headless/headless_game.h"
#include "design/designer.h"
#include "design/pick.h"
#include "platform/node.h"
#include "platform/world.h"

namespace lk::design {
namespace {

// Root scale 0.01: one scene unit is a hundredth of a world unit, as in the demo.
const char* kScene = R"({
  "format": "latchkey-scene-1",
  "root": {"name": "Root", "scale": [0.01, 0.01, 1], "children": [
    {"name": "back", "sprite": {"color": "#204060", "size": [400, 300], "pixels_per_unit": 1, "order": 0}},
    {"name": "hot", "position": [50, 0], "collider": {"size": [60, 60]}, "children": [
      {"name": "pic", "sprite": {"color": "#A04040", "size": [40, 40], "pixels_per_unit": 1, "order": 5}}
    ]},
    {"name": "lamp", "position": [-100, 50], "sprite": {"color": "#E0E040", "size": [20, 20], "pixels_per_unit": 1, "order": 7},
     "behaviours": [{"type": "Probe", "label": "lamp"}]}
  ]}
})";

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<HeadlessGame>(game_registry(), HeadlessOptions{});
        auto r = load_scene_text(kScene, "", "scene.json", game_registry());
        ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0].format());
        designer.scene_loaded(kScene, *r.scene->root);
        ASSERT_TRUE(game->start(std::move(*r.scene)));
        game->step(1);
        designer.attach(game->world());
    }
    World& world() { return game->world(); }
    Node* node(const char* path) { return world().find(path); }
    // Scene units to world units, and window pixels that keep clicks apart.
    static Vec2 at(float x, float y) { return {x / 100, y / 100}; }
    void click(Vec2 p, Vec2 screen = {400, 240}) {
        designer.press(world(), p, screen);
        designer.release(world(), p, screen, false);
    }

    std::unique_ptr<HeadlessGame> game;
    Designer designer{game_registry()};
};

TEST_F(DesignerTest, StackIsWhatAClickReachesThenPicturesThenColliders) {
    std::vector<Node*> stack = pick_stack(world(), at(50, 0));
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[0], node("hot"));  // the collider a click lands on
    EXPECT_EQ(stack[1], node("hot/pic"));
    EXPECT_EQ(stack[2], node("back"));
    EXPECT_TRUE(pick_stack(world(), at(300, 0)).empty());
}

TEST_F(DesignerTest, ClicksAtOnePlaceCycleDownTheStack) {
    const char* want[] = {"hot", "hot/pic", "back", "hot"};
    for (const char* path : want) {
        click(at(50, 0));
        EXPECT_EQ(designer.selected(), node(path)) << path;
    }
    // Elsewhere starts from the top again.
    click(at(-100, 50), {100, 100});
    EXPECT_EQ(designer.selected(), node("lamp"));
    click(at(50, 0), {300, 240});
    EXPECT_EQ(designer.selected(), node("hot"));
}

TEST_F(DesignerTest, DragSnapsToWholeUnitsUnlessFree) {
    click(at(50, 0));
    ASSERT_EQ(designer.selected(), node("hot"));
    designer.press(world(), at(50, 0), {400, 240});
    designer.move(world(), at(60.3f, 4.6f), {410, 235}, false);
    EXPECT_TRUE(designer.dragging());
    designer.release(world(), at(70.4f, 9.7f), {420, 230}, false);
    EXPECT_EQ(node("hot")->local_position(), (Vec3{70, 10, 0}));
    EXPECT_EQ(designer.edits().value(*node("hot"), Field::Position, designer.source()), (Vec3{70, 10, 0}));
    // Shift: where the pointer is.
    designer.press(world(), at(70, 10), {420, 230});
    designer.release(world(), at(70.5f, 10), {440, 230}, true);
    EXPECT_NEAR(node("hot")->local_position().x, 70.5f, 1e-3);
    // A press that barely moves is a click, and moves nothing.
    designer.press(world(), at(-100, 50), {100, 100});
    designer.move(world(), at(-99, 50), {101, 100}, false);
    designer.release(world(), at(-99, 50), {101, 100}, false);
    EXPECT_EQ(designer.selected(), node("lamp"));
    EXPECT_EQ(node("lamp")->local_position(), (Vec3{-100, 50, 0}));
}

TEST_F(DesignerTest, NudgesAndUndoMoveTheNodeAndItsNumbers) {
    click(at(-100, 50));
    designer.nudge(world(), 1, 0, false);
    designer.nudge(world(), 0, -1, true);
    EXPECT_EQ(node("lamp")->local_position(), (Vec3{-99, 40, 0}));
    EXPECT_TRUE(designer.undo(world()));
    EXPECT_EQ(node("lamp")->local_position(), (Vec3{-99, 50, 0}));
    EXPECT_TRUE(designer.undo(world()));
    EXPECT_FALSE(designer.undo(world()));
    EXPECT_EQ(node("lamp")->local_position(), (Vec3{-100, 50, 0}));
}

TEST_F(DesignerTest, PanelShowsPathValuesSettingsAndKeys) {
    click(at(-100, 50));
    designer.nudge(world(), 2, 0, false);
    std::vector<PanelLine> lines = designer.panel(world());
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const PanelLine& l) { return l.text.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Ctrl+S: save"));
    EXPECT_TRUE(has("C colliders on"));
    EXPECT_TRUE(has("lamp"));
    EXPECT_TRUE(has("position [-98, 50]  (not saved)"));
    EXPECT_TRUE(has("SpriteRenderer 20 x 20 px, order 7"));
    EXPECT_TRUE(has("Probe"));
    EXPECT_TRUE(has("label = \"lamp\""));
    EXPECT_TRUE(has("check: nothing found here"));
}

TEST_F(DesignerTest, OutlineHasTheColliderAndWhatTheSubtreeDraws) {
    Outline o = outline_of(world(), *node("hot"));
    ASSERT_TRUE(o.has_collider);
    EXPECT_NEAR(o.collider[0].x, 0.2f, 1e-4);
    EXPECT_NEAR(o.collider[2].y, 0.3f, 1e-4);
    ASSERT_TRUE(o.has_bounds); // the child's 40 x 40 picture
    EXPECT_NEAR(o.bounds_min.x, 0.3f, 1e-4);
    EXPECT_NEAR(o.bounds_max.y, 0.2f, 1e-4);
}

} // namespace
} // namespace lk::design

namespace lk::design {
namespace {

// Saving writes the file and says what check finds in it; a file changed
// on disk since it was read is not written over.
TEST_F(DesignerTest, SaveWritesTheFileAndChecksIt) {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("latchkey-design-save-" + std::to_string(std::random_device{}()) + ".json");
    { std::ofstream(file, std::ios::binary) << kScene; }
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto status = [&] {
        std::string all;
        for (const PanelLine& l : designer.panel(world())) all += l.text + "\n";
        return all;
    };
    EXPECT_FALSE(designer.save(world(), file.string()));
    EXPECT_NE(status().find("nothing to save"), std::string::npos);

    click(at(-100, 50));
    designer.nudge(world(), 0, 1, true);
    EXPECT_TRUE(designer.save(world(), file.string()));
    std::string want = kScene;
    want.replace(want.find("[-100, 50]"), 10, "[-100, 60]");
    EXPECT_EQ(read(), want);
    EXPECT_NE(status().find("saved; check: 0 errors, 0 warnings"), std::string::npos) << status();

    // Saved again before the reload: the designer edits the text it wrote.
    designer.nudge(world(), 1, 0, false);
    EXPECT_TRUE(designer.save(world(), file.string()));
    want.replace(want.find("[-100, 60]"), 10, "[-99, 60]");
    EXPECT_EQ(read(), want);
    // A change from outside comes first: the file is not written over.
    { std::ofstream(file, std::ios::binary | std::ios::app) << "\n"; }
    designer.nudge(world(), 1, 0, false);
    EXPECT_FALSE(designer.save(world(), file.string()));
    EXPECT_EQ(read(), want + "\n");
    EXPECT_NE(status().find("changed on disk"), std::string::npos);
    std::filesystem::remove(file);
}

} // namespace
} // namespace lk::design
