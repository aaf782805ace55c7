// Puzzle layouts written in a scene: a swap layout in zoom2 (four pieces on a
// ring, opposite pieces trade places) and an empty-slot layout in zoom4 (three
// slots in a line, b3 the gap, b1 and b2 on either of slots 2 and 3).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/scene_loader.h"
#include "platform/codec.h"
#include "platform/registry.h"
#include "puzzles/empty_puzzles.h"
#include "puzzles/swap_puzzles.h"
#include "scene_fixture.h"

namespace lk::test {
namespace {

class PuzzleLayout : public SceneTest {
protected:
    PuzzleLayout() : SceneTest("puzzles_layout") {}
    static std::string piece(int zoom, int i) {
        return "zoom_container/zoom" + std::to_string(zoom) + "/puzzle/b" + std::to_string(i);
    }
    const puzzle_search::Result& shortest(int zoom) {
        auto* p = node("zoom_container/zoom" + std::to_string(zoom) + "/puzzle")->get<PiecePuzzleCore>();
        const puzzle_search::Result* r = p->home_solution();
        EXPECT_TRUE(r && r->found);
        static const puzzle_search::Result none;
        return r ? *r : none;
    }
};

TEST_F(PuzzleLayout, ASwapLayoutOfTheSceneIsPlayedToItsSolve) {
    play();
    script("click Bg1/zoom2");
    // Not neighbours on the ring: refused.
    script("click " + piece(2, 1) + "\nclick " + piece(2, 3) + "\nwait 0.35\nexpect sound wrong_clk_snd");
    const auto path = shortest(2).path;
    ASSERT_EQ(path.size(), 4u);
    for (const auto& m : path) script("click " + piece(2, m.first) + "\nclick " + piece(2, m.second) + "\nwait 0.35");
    script(R"(
        expect log "3,4,1,2,"
        expect log "cnt...4"
        expect log "sucesss"
        expect state code_arr[2] true
    )");
}

TEST_F(PuzzleLayout, AnEmptySlotLayoutOfTheSceneIsPlayedToItsSolve) {
    play();
    script("click Bg1/zoom4");
    const auto path = shortest(4).path;
    ASSERT_EQ(path.size(), 2u);
    for (const auto& m : path) script("click " + piece(4, m.first) + "\nwait 0.35");
    script(R"(
        expect log "2,3,"
        expect log "cnt...2"
        expect log "sucesss"
        expect state code_arr[4] true
    )");
}

// The check and its note share one search of a puzzle's layout; a changed
// layout is searched again.
TEST_F(PuzzleLayout, TheSearchIsKeptUntilTheLayoutChanges) {
    play();
    auto* p = node("zoom_container/zoom2/puzzle")->get<Swap_Puzzle>();
    ASSERT_NE(p, nullptr);
    const puzzle_search::Result* first = p->home_solution();
    ASSERT_TRUE(first && first->found);
    EXPECT_EQ(p->home_solution(), first);
    p->ans_arr = {2, 1, 3, 4}; // one exchange on the ring
    const puzzle_search::Result* changed = p->home_solution();
    ASSERT_TRUE(changed && changed->found);
    EXPECT_EQ(changed->moves, 1);
    p->ans_arr = {2, 2, 3, 4};
    EXPECT_EQ(p->home_solution(), nullptr); // a layout with faults gets no search
}

// Every preset is a registered class name that makes the kind with the
// preset's layout: its settings' defaults are that layout, its objects carry
// the name.
TEST(PuzzlePresets, EachNameMakesTheKindWithItsLayout) {
    auto expect_presets = [](const auto& all, auto layout_of) {
        for (const auto& preset : all) {
            SCOPED_TRACE(preset.name);
            const BehaviourClass* c = game_registry().find(preset.name);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->summary, preset.summary);
            std::unique_ptr<Behaviour> b = c->create();
            EXPECT_EQ(b->type_name(), preset.name);
            EXPECT_EQ(layout_of(*b), preset.layout);
            std::unique_ptr<Component> copy = b->clone();
            EXPECT_EQ(copy->type_name(), preset.name);
            ASSERT_NE(c->setting("total_objects"), nullptr);
            EXPECT_EQ(c->setting("total_objects")->write(*b), json(preset.layout.total_objects));
        }
    };
    expect_presets(Swap_Puzzle::presets(), [](Behaviour& b) { return static_cast<Swap_Puzzle&>(b).layout(); });
    expect_presets(Empty_Puzzle::presets(), [](Behaviour& b) { return static_cast<Empty_Puzzle&>(b).layout(); });
    EXPECT_EQ(Swap_Puzzle::presets().size(), 5u);
    EXPECT_EQ(Empty_Puzzle::presets().size(), 3u);
    EXPECT_EQ(Swap_Puzzle::find_preset("empty1"), nullptr);
}

// Faults of a layout, reported on the puzzle's node: the fixture with one
// puzzle's settings changed.
TEST(PuzzleLayoutCheck, ABadLayoutIsReportedOnItsNode) {
    std::ifstream in(std::string(LK_TEST_DATA) + "/puzzles_layout/scene.json");
    std::stringstream text;
    text << in.rdbuf();
    const json base = json::parse(text.str());
    struct Case {
        int zoom;
        json settings;
        std::vector<std::string> faults;
    };
    const Case cases[] = {
        {2, {{"links", {{2, 4}, {1, 3}, {2, 9}, {1, 3}}}},
         {"links[2] (slot 3) names slot 9, outside 1 to 4"}},
        {2, {{"links", {{2}, {1, 3}, {2, 4}, {1, 3}}}},
         {"links: slot 4 lists slot 1 but slot 1 does not list slot 4"}},
        {2, {{"links", {{2}, {1}}}}, {"links holds 2 lists for 4 pieces; it needs one list per slot"}},
        {2, {{"ans_arr", {3, 4, 1}}}, {"ans_arr holds 3 target slots for 4 pieces"}},
        {2, {{"ans_arr", {3, 3, 1, 2}}}, {"ans_arr[1] (piece \"b2\") names slot 3, the target of another piece"}},
        {2, {{"total_objects", 5}, {"links", {{2}, {1, 3}, {2, 4}, {3, 5}, {4}}}, {"ans_arr", {1, 2, 3, 4, 5}}},
         {"no piece \"b5\" (a Swap_Puzzle has 5 pieces, \"b1\" to \"b5\")"}},
        {2, {{"total_objects", 100000}}, {"total_objects 100000 is outside 2 to 10"}},
        {2, {{"links", {{2}, {1}, {4}, {3}}}},
         {"the pieces cannot reach their target slots from the home arrangement"}},
        {4, {{"empty_val", 4}}, {"empty_val 4 is outside 1 to 3"}},
        {4, {{"ans_sets", {{2, 3}, json::array()}}}, {"ans_sets[1] (piece \"b2\") is empty"}},
        {4, {{"ans_sets", json::array()}, {"ans_arr", {2, 7}}}, {"ans_arr[1] (piece \"b2\") names slot 7, outside 1 to 3"}},
        {4, {{"links", {{2}, {1}, {2}}}}, {"no sequence of slides reaches a passing arrangement from the home one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.dump());
        json scene = base;
        for (json& view : scene["root"]["children"][1]["children"])
            if (view["name"] == "zoom" + std::to_string(c.zoom)) view["children"][0]["behaviours"][0].update(c.settings);
        auto result = load_scene_text(scene.dump(), std::string(LK_TEST_DATA) + "/puzzles_layout", "scene.json",
                                      game_registry());
        ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors[0].format());
        std::vector<std::string> got;
        for (const Finding& f : test::scene_errors(*result.scene->root)) {
            EXPECT_EQ(f.node ? f.node->path() : "", "zoom_container/zoom" + std::to_string(c.zoom) + "/puzzle");
            got.push_back(f.message);
        }
        EXPECT_EQ(got, c.faults);
    }
}

} // namespace
} // namespace lk::test
