// The search behind `latchkey solve`: on the starter games (written to a
// fresh folder), its walkthroughs win again through autoplay and the
// exhaustive order is never longer; on small graphs, the bottlenecks and
// dead ends the report draws from the explored states.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "solve/report.h"
#include "solve/script_writer.h"
#include "solve/search.h"
#include "tools/new_folder.h"

namespace lk::test {
namespace {

namespace fs = std::filesystem;

class StarterFolder {
public:
    explicit StarterFolder(int rooms) {
        std::random_device rd;
        dir_ = (fs::temp_directory_path() / ("latchkey-solve-" + std::to_string(rd()))).string();
        tools::StarterOptions o;
        o.rooms = rooms;
        std::string error;
        EXPECT_TRUE(tools::write_new_folder(dir_, tools::starter_files(o), error)) << error;
    }
    ~StarterFolder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

AutoplayResult replay(const std::string& scene, const std::string& script) {
    HeadlessGame game(game_registry(), {});
    EXPECT_TRUE(game.load(scene));
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(parse_script(script, lines, error)) << error;
    return Autoplay(game, "").run(lines);
}

TEST(Solve, EachStarterGameIsWonAndItsWalkthroughWinsAgain) {
    for (int rooms : {1, 2, 3}) {
        SCOPED_TRACE("rooms " + std::to_string(rooms));
        StarterFolder f(rooms);
        solve::SearchOptions greedy, every;
        every.first_safe = false;
        solve::SearchResult a = solve::search(game_registry(), f.dir(), greedy);
        solve::SearchResult b = solve::search(game_registry(), f.dir(), every);
        ASSERT_GE(a.end, 0);
        ASSERT_GE(b.end, 0);
        EXPECT_TRUE(b.complete);
        // Every choice searched, cheapest first: never more clicks and drags.
        EXPECT_LE(b.states[static_cast<size_t>(b.end)].cost, a.states[static_cast<size_t>(a.end)].cost);
        // States are merged: no two share a snapshot.
        std::set<std::string> keys;
        for (const auto& s : b.states) EXPECT_TRUE(keys.insert(s.snap.key()).second);
        for (const auto* r : {&a, &b}) {
            std::string script = solve::walkthrough(*r, r->end, "starter");
            AutoplayResult played = replay(f.dir(), script);
            EXPECT_TRUE(played.ok) << played.message;
            solve::Figures fig = solve::figures(*r);
            EXPECT_EQ(fig.clicks + fig.drags, r->states[static_cast<size_t>(r->end)].cost);
            EXPECT_NE(script.find("expect state Inventory_Script.game_end true"), std::string::npos);
            EXPECT_NE(script.find("expect state obj_arr[5] true"), std::string::npos); // the key
            EXPECT_NE(script.find("expect state code_arr[1] true"), std::string::npos); // the lock
        }
        EXPECT_TRUE(solve::dead_ends(b).empty());
    }
}

// A graph of states by hand: edges, the start 0, the end, which states were
// expanded; what the report proves from it.
struct Graph {
    std::vector<std::vector<int>> next;
    int end;
    std::vector<int> unexpanded;
    std::vector<int> bottlenecks; // states on the first path every path passes
    std::vector<int> dead;
};

solve::SearchResult build(const Graph& g) {
    solve::SearchResult r;
    r.loaded = true;
    r.end = g.end;
    r.states.resize(g.next.size());
    for (size_t s = 0; s < g.next.size(); ++s) {
        r.states[s].next = g.next[s];
        r.states[s].expanded = true;
        r.states[s].label = "to " + std::to_string(s);
        for (int t : g.next[s])
            if (r.states[static_cast<size_t>(t)].parent < 0 && t != 0) {
                r.states[static_cast<size_t>(t)].parent = static_cast<int>(s);
                r.states[static_cast<size_t>(t)].cost = r.states[s].cost + 1;
            }
    }
    for (int u : g.unexpanded) r.states[static_cast<size_t>(u)].expanded = false;
    r.states[static_cast<size_t>(g.end)].snap.ended = true;
    return r;
}

TEST(SolveReport, BottlenecksAndDeadEndsOfTheExploredGraph) {
    const std::vector<Graph> cases = {
        // A chain: every state between start and end is a bottleneck.
        {{{1}, {2}, {3}, {}}, 3, {}, {1, 2}, {}},
        // Two ways through 1 or 2 meet at 3: only 3 is passed by both.
        {{{1, 2}, {3}, {3}, {4}, {}}, 4, {}, {3}, {}},
        // 2 leads only to 4, which has no way on: both are dead ends.
        {{{1, 2}, {3}, {4}, {}, {}}, 3, {}, {1}, {2, 4}},
        // 4 was never expanded: it might still lead on, so 2 is no dead end either.
        {{{1, 2}, {3}, {4}, {}, {}}, 3, {4}, {1}, {}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE("case " + std::to_string(c));
        solve::SearchResult r = build(cases[c]);
        std::vector<std::string> want;
        for (int s : cases[c].bottlenecks) want.push_back("to " + std::to_string(s));
        EXPECT_EQ(solve::bottlenecks(r), want);
        EXPECT_EQ(solve::dead_ends(r), cases[c].dead);
    }
}

} // namespace
} // namespace lk::test
