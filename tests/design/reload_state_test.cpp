// A reload in place brings the new game to the room and view the old one
// showed, with the same progress, instead of the title screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "backends/headless/headless_game.h"
#include "core/global_state.h"
#include "design/diagnosis.h"
#include "design/reload_state.h"
#include "platform/node.h"
#include "platform/world.h"

namespace lk::design {
namespace {

const std::string kDemo = std::string(LK_SOURCE_DIR) + "/scenes/demo";

class ReloadInPlace : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test runs at the same time out of each other's saves. The folder
        // is only named here, not created.
        save_dir = std::filesystem::temp_directory_path() / ("latchkey-design-reload-" + std::to_string(std::random_device{}()));
    }
    void TearDown() override { std::filesystem::remove_all(save_dir); }

    // Each call makes a separate game on the same save folder, so a second game can find what the
    // first one saved. Load failures use EXPECT because gtest's ASSERT macros need a function that
    // returns void.
    std::unique_ptr<HeadlessGame> start() {
        HeadlessOptions o;
        o.save_dir = save_dir.string();
        auto g = std::make_unique<HeadlessGame>(game_registry(), o);
        std::vector<SceneError> errors;
        EXPECT_TRUE(g->load(kDemo, &errors)) << (errors.empty() ? "" : errors[0].format());
        return g;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    void play(HeadlessGame& g, const std::string& script) {
        std::vector<ScriptLine> lines;
        std::string error;
        ASSERT_TRUE(parse_script(script, lines, error)) << error;
        Autoplay a(g, ".");
        AutoplayResult r = a.run(lines);
        ASSERT_TRUE(r.ok) << r.message;
    }
    static bool shown(HeadlessGame& g, const char* path) {
        Node* n = g.world().find(path);
        // A path that finds no node counts as not shown, the same as an inactive one.
        return n && n->active_in_hierarchy();
    }

    std::filesystem::path save_dir;
};

// Ends in a newline because each case's script is appended directly to it.
const char* kToTheStudy = "wait 0.2\nclick Title/Play_Page/Play\nwait 0.3\nclick Bg1/obj1\nwait 1.1\n";

TEST_F(ReloadInPlace, ComesBackToTheRoomAndViewWithTheProgress) {
    struct Case {
        const char* name;
        const char* script;
        const char* shown;
        const char* hidden;
    };
    const Case cases[] = {
        {"room 2", "click inventory/right_arw\nwait 0.5\n", "Bg2", "Bg1"},
        {"zoom view", "click Bg1/zoom2\nwait 0.5\n", "zoom_container/zoom2", "Bg1"},
        {"inner view", "click inventory/Boxes/#4/1\nwait 0.5\n", "zoom_container/inner1", "Bg1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder between cases, so a save from the room 2 case cannot reach the zoom
        // view case.
        std::filesystem::remove_all(save_dir);
        auto old = start();
        play(*old, std::string(kToTheStudy) + c.script);
        // This refers to state inside the old world, and old_place below points at one of its
        // nodes. The old game must therefore stay alive until the last comparison.
        const GlobalState& was = old->world().state().get<GlobalState>();
        auto place = take_place(old->world());
        ASSERT_TRUE(place);
        const Node* old_place = current_place(old->world());
        ASSERT_TRUE(old_place);

        auto fresh = start();
        // Nothing is played in the fresh game before this call, so the room, the view and the
        // progress checked below come from the place taken, or from the shared save folder.
        ASSERT_TRUE(restore_place(fresh->world(), *place));
        const GlobalState& now = fresh->world().state().get<GlobalState>();
        EXPECT_TRUE(shown(*fresh, c.shown));
        EXPECT_FALSE(shown(*fresh, c.hidden));
        EXPECT_FALSE(shown(*fresh, "Title"));
        EXPECT_EQ(now.current_bg, was.current_bg);
        EXPECT_EQ(now.zoom, was.zoom);
        EXPECT_EQ(now.inner_open, was.inner_open);
        EXPECT_EQ(now.obj_arr, was.obj_arr);
        EXPECT_EQ(now.seen_arr, was.seen_arr);
        EXPECT_EQ(now.inv_arr.items(), was.inv_arr.items());
        const Node* new_place = current_place(fresh->world());
        ASSERT_TRUE(new_place);
        // The two nodes belong to different worlds, so their pointers can never be equal; the
        // paths with indexes are compared instead.
        EXPECT_EQ(new_place->path_with_indexes(), old_place->path_with_indexes());
        // The letter picked up stays picked up.
        EXPECT_FALSE(shown(*fresh, "Bg1/obj1"));
    }
}

TEST_F(ReloadInPlace, TheTitleScreenReloadsAsAFreshStart) {
    auto g = start();
    play(*g, "wait 0.2\n");
    // An empty result means there is no place to restore, so a caller has to test it before
    // dereferencing, as the cases above do.
    EXPECT_FALSE(take_place(g->world()));
}

} // namespace
} // namespace lk::design
