// The game graph: what keeps a game from being won, found in small variants
// of the starter game, none in the demo; and the chart drawn from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "plan/chart.h"
#include "plan/game_graph.h"
#include "plan/winnability.h"
#include "platform/node.h"
#include "tools/new_folder.h"
#include "tools/starter_game.h"

namespace lk {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// The node at a slash path of names below the scene's root.
json& node_at(json& scene, const std::string& path) {
    // A pointer, because it moves down one level per name and a reference cannot be reseated. The
    // root's own name is not part of the path, so an empty path gives the root.
    json* n = &scene["root"];
    size_t from = 0;
    while (from < path.size()) {
        size_t slash = path.find('/', from);
        // For "Bg2/board5" the first pass takes "Bg2" and moves `from` to 4; the second finds no
        // slash, takes the rest and sets `from` to the path's length, which ends the loop.
        std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        json* next = nullptr;
        // Indexing a node without children adds a null entry, which iterates as empty, so the
        // search ends in the throw below.
        for (auto& c : (*n)["children"])
            if (c["name"] == name) next = &c;
        // Throwing makes a misspelt path fail the test; otherwise the edit would be lost and the
        // scene tested unchanged.
        if (!next) throw std::runtime_error("no node " + path);
        n = next;
        from = slash == std::string::npos ? path.size() : slash + 1;
    }
    // This refers into `scene` itself, so writes change the scene. Adding to or erasing from an
    // array above the node can invalidate it, so use it at once.
    return *n;
}

// Gives the first behaviour of that type as a reference into the node, and throws when there is
// none, so that no edit goes missing unnoticed.
json& behaviour_of(json& node, const std::string& type) {
    for (auto& b : node["behaviours"])
        if (b["type"] == type) return b;
    throw std::runtime_error("no behaviour " + type);
}

// A two-room starter game, changed by `edit`, loaded from a folder of its own.
class Starter {
public:
    // The order matters: the starter's files are written first, then scene.json is written from
    // the edited scene, and only then is the folder loaded. A constructor cannot return an error,
    // so each failure throws and gtest reports it.
    explicit Starter(const std::function<void(json&)>& edit) {
        std::random_device rd;
        // Random numbers in the name keep test processes that run side by side out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("latchkey-graph-" + std::to_string(rd()) + std::to_string(rd()));
        tools::StarterOptions o;
        std::string error;
        if (!tools::write_new_folder(dir_.string(), tools::starter_files(o), error)) throw std::runtime_error(error);
        json scene = tools::starter_scene(o);
        edit(scene);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // load_scene reads it.
        std::ofstream(dir_ / "scene.json") << tools::format_scene(scene);
        auto loaded = load_scene(dir_.string(), game_registry());
        if (!loaded.ok()) throw std::runtime_error(loaded.errors[0].format());
        scene_ = std::move(*loaded.scene);
    }
    ~Starter() {
        // With an error_code remove_all reports failure without a filesystem exception, which
        // would end the program if it left a destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const Node& root() const { return *scene_.root; }
    // The findings point at nodes of this scene, so the Starter must outlive them.
    Findings findings() const { return plan::winnability(plan::build_game_graph(game_registry(), root()), root()); }

private:
    fs::path dir_;
    LoadedScene scene_;
};

// One line per finding, and an empty string for none. Comparing it with "" therefore prints the
// whole list when a test fails.
std::string listing(const Findings& f) {
    std::string s;
    for (auto& x : f)
        s += std::string(x.severity == Severity::Error ? "error " : "warning ") + (x.node ? x.node->path() : "") + ": " +
             x.message + "\n";
    return s;
}

TEST(GameGraph, TheStarterAndTheDemoCanBeWon) {
    Starter starter([](json&) {});
    EXPECT_EQ(listing(starter.findings()), "");
    auto demo = load_scene(LK_SOURCE_DIR "/scenes/demo", game_registry());
    ASSERT_TRUE(demo.ok());
    EXPECT_EQ(listing(plan::winnability(plan::build_game_graph(game_registry(), *demo.scene->root), *demo.scene->root)), "");
}

// An edit to the starter and one finding it must cause. `message` need only be part of the
// finding's text, while `path` must match exactly. Severity comes last with a default, so only the
// warnings spell it out.
struct Unwinnable {
    const char* what;
    std::function<void(json&)> edit;
    const char* path; // "" for the root
    const char* message;
    Severity severity = Severity::Error;
};

TEST(GameGraph, EachWayOfBeingUnwinnableIsNamedAtItsNode) {
    // One edit can cause several findings, so some edits appear twice, each time looking for a
    // different one.
    const std::vector<Unwinnable> cases{
        {"no title",
         [](json& s) {
             // The size is read again on each pass, so erasing inside the loop cannot run it past
             // the end.
             auto& children = s["root"]["children"];
             for (size_t i = 0; i < children.size(); ++i)
                 if (children[i]["name"] == "Title") children.erase(i);
             behaviour_of(s["root"], "Global").erase("inst_txt");
         },
         "",
         "the scene has no title screen"},
        {"an item nothing gives", [](json& s) { behaviour_of(node_at(s, "Bg2/board5"), "HitScript")["hit_arr"] = {7}; },
         "Bg2/board5", "needs item 7, which no collectible gives"},
        {"a clue nothing marks", [](json& s) { behaviour_of(node_at(s, "Bg1/door1"), "Door_script")["saw_another_hint"] = 0; },
         "zoom_container/zoom1/lock", "needs the clue of zoom1 (seen_arr[1]), which nothing marks seen"},
        {"a gate that never opens",
         [](json& s) {
             // This cuts the way from Bg1 to Bg2. The lock's view opens only from Bg2/zoom1, so
             // the lock becomes unsolvable; the next case makes the same edit and looks for the
             // warning about the room.
             behaviour_of(node_at(s, "Bg1"), "Bg_Enter")["right_bg_num"] = 0;
         },
         "zoom_container/zoom1/lock", "can never be solved: zoom1 open comes only from Bg2/zoom1"},
        {"a room nobody reaches", [](json& s) { behaviour_of(node_at(s, "Bg1"), "Bg_Enter")["right_bg_num"] = 0; }, "Bg2",
         "no arrow or door leads to this room", Severity::Warning},
        {"a reward never shown", [](json& s) { behaviour_of(s["root"], "Global").erase("Zoom_Touch"); },
         "zoom_container/zoom1/lock", "solving it never shows the reward"},
        {"what a reward holds stays hidden", [](json& s) { behaviour_of(s["root"], "Global").erase("Zoom_Touch"); },
         "Bg2/zoom1/object/obj5", "stays hidden: Bg2/zoom1/object shows only once its zoom view is solved with the root's Zoom_Touch"},
        {"an item used up before the end needs it",
         [](json& s) {
             // A second target that takes item 5. The player can still win by using it on
             // Bg2/board5 first, so this is a warning and not an error.
             node_at(s, "Bg1")["children"].push_back(
                 {{"name", "board6"}, {"collider", {{"size", {80, 80}}}}, {"behaviours", {{{"type", "HitScript"}, {"hit_arr", {5}}}}}});
         },
         "Bg1/board6", "uses up item 5, which Bg2/board5 still needs on the way to the end", Severity::Warning},
        {"no final target", [](json& s) { behaviour_of(node_at(s, "Bg2/board5"), "HitScript").erase("char_scale"); }, "",
         "no target ends the game"},
        {"the end out of reach", [](json& s) { behaviour_of(node_at(s, "Bg2/board5"), "HitScript")["hit_arr"] = {7}; },
         "Bg2/board5", "the end page can never be reached: this final target waits for item 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Starter game(c.edit);
        Findings found = game.findings();
        bool seen = false;
        for (const auto& f : found)
            if (f.node && f.node->path() == c.path && f.message.find(c.message) != std::string::npos) {
                // Set before the severity is compared, so a finding of the wrong severity is
                // reported as that and not as missing.
                seen = true;
                EXPECT_EQ(f.severity, c.severity);
            }
        EXPECT_TRUE(seen) << "findings:\n" << listing(found);
    }
}

// Every collectible, target, door, lock and puzzle of the demo is a step of
// its chart, and the chart runs from the title to the end page.
TEST(GameGraph, TheDemosChartCoversEveryThingAPlayerActsOn) {
    auto demo = load_scene(LK_SOURCE_DIR "/scenes/demo", game_registry());
    ASSERT_TRUE(demo.ok());
    const Node& root = *demo.scene->root;
    plan::GameGraph g = plan::build_game_graph(game_registry(), root);
    // Nodes are compared by address, so the graph and the walk below must use the same loaded
    // scene.
    std::set<const Node*> stepped;
    for (const auto& s : g.steps) stepped.insert(s.node);
    const std::set<std::string> acted_on{"Object_Collect", "HitScript", "Door_script", "NumberLock", "count_puzzle",
                                         "rot_puzzle",     "swap_empty", "Zoom_Touch",  "Swap_Puzzle1", "empty1"};
    int things = 0;
    // A std::function, because the lambda has to call itself by name for the children.
    std::function<void(const Node&)> walk = [&](const Node& n) {
        for (auto& c : n.components())
            if (const Behaviour* b = c->as_behaviour()) {
                std::string type(b->type_name());
                // rfind with position 0 tests for a prefix, so numbered types such as Swap_Puzzle1
                // or empty1 count whatever their number. swap_empty fits neither prefix and needs
                // its entry in the set.
                bool puzzle = type.rfind("Swap_Puzzle", 0) == 0 || type.rfind("empty", 0) == 0;
                if (acted_on.count(type) || puzzle) {
                    ++things;
                    EXPECT_TRUE(stepped.count(&n)) << n.path() << " (" << type << ") is on no step of the chart";
                }
            }
        for (int i = 0; i < n.child_count(); ++i) walk(*n.child(i));
    };
    walk(root);
    // Without a lower bound the test would pass if the walk recognised nothing, since no
    // expectation inside it would have run.
    EXPECT_GT(things, 50);

    plan::Chart chart = plan::make_chart(g, {});
    // Stops the test here if the chain is empty, because front() and back() below would be
    // undefined.
    ASSERT_FALSE(chart.critical.empty());
    EXPECT_EQ(g.steps[static_cast<size_t>(chart.critical.front())].kind, plan::StepKind::Start);
    EXPECT_EQ(g.steps[static_cast<size_t>(chart.critical.back())].kind, plan::StepKind::End);
    // The critical chain holds indexes into g.steps, and `longest` counts its steps, with the
    // start and the end included.
    EXPECT_EQ(chart.longest, static_cast<int>(chart.critical.size()));
    EXPECT_GE(chart.widest, 2);
    EXPECT_LE(chart.widest, chart.steps);
}

// The starter's chart: the cupboard's clue and the way to the lock's room
// come side by side, then the lock, the key, the exit and the end.
TEST(GameGraph, TheStartersChartIsOneChainAndItsDotHasARoomEach) {
    Starter game([](json&) {});
    plan::GameGraph g = plan::build_game_graph(game_registry(), game.root());
    plan::Chart chart = plan::make_chart(g, {});
    std::vector<std::string> chain;
    for (int s : chart.critical) chain.push_back(g.steps[static_cast<size_t>(s)].label);
    // Seven steps, each waiting for the one before. The cupboard's clue is missing because it is
    // found beside "go to Bg2" and adds no length.
    EXPECT_EQ(chain, (std::vector<std::string>{"start a new game", "go to Bg2", "open zoom1",
                                                "solve the NumberLock in zoom1", "collect item 5", "use item 5 on board5",
                                                "the end page"}));
    EXPECT_EQ(chart.widest, 2); // the cupboard beside the way to Bg2
    std::string dot = plan::to_dot(g, chart, "mygame");
    EXPECT_NE(dot.find("label=\"Bg1\""), std::string::npos);
    EXPECT_NE(dot.find("label=\"Bg2\""), std::string::npos);
    // The drawing must carry the same line of figures that figures_line gives for this chart.
    EXPECT_NE(dot.find(plan::figures_line(chart)), std::string::npos);

    // A step nobody can take is drawn red.
    Starter broken([](json& s) { behaviour_of(node_at(s, "Bg2/board5"), "HitScript")["hit_arr"] = {7}; });
    plan::GameGraph bg = plan::build_game_graph(game_registry(), broken.root());
    // The findings are passed in this time, where the charts above got none; they tell make_chart
    // which steps are dead.
    plan::Chart bc = plan::make_chart(bg, plan::winnability(bg, broken.root()));
    for (size_t i = 0; i < bg.steps.size(); ++i)
        if (bg.steps[i].node && bg.steps[i].node->path() == "Bg2/board5") {
            // `dead` runs parallel to the graph's steps, so one index serves both. board5 waits
            // for item 7, which nothing in the starter gives.
            EXPECT_TRUE(bc.dead[i]);
        }
}

} // namespace
} // namespace lk
