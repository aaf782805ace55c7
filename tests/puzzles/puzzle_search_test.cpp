// Solvability of the swap presets: a breadth-first search over each preset's
// own neighbour table and test, from the home arrangement.
#include <gtest/gtest.h>

#include <algorithm>

#include "puzzles/puzzle_search.h"
#include "puzzles/swap_puzzles.h"

namespace lk::test {
namespace {

using namespace puzzle_search;

// Each move the search returns must be one the game accepts: the second
// piece's slot is listed by the first piece's slot.
void expect_solution(std::string_view name, int fewest) {
    SCOPED_TRACE(name);
    const auto* preset = Swap_Puzzle::find_preset(name);
    ASSERT_NE(preset, nullptr);
    const SwapData& d = preset->layout;
    EXPECT_TRUE(swap_layout_faults(d).empty());
    EXPECT_TRUE(symmetric(d.main_arr, d.total_objects));
    EXPECT_FALSE(swap_passes(d, home(d.total_objects)));
    Result r = swap_layout_solution(d);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.moves, fewest);
    ASSERT_EQ(static_cast<int>(r.path.size()), fewest);
    Arrangement a = home(d.total_objects);
    for (const Move& m : r.path) {
        int from = a[static_cast<size_t>(m.first - 1)], to = a[static_cast<size_t>(m.second - 1)];
        const auto& list = d.main_arr[static_cast<size_t>(from)];
        EXPECT_NE(std::find(list.begin(), list.end(), to), list.end()) << from << " -> " << to;
        apply(a, m);
    }
    EXPECT_TRUE(swap_passes(d, a));
    EXPECT_EQ(swap_matches(a, d.ans_arr), d.total_objects);
}

TEST(SwapSolvability, FewestMovesFromHome) {
    expect_solution("Swap_Puzzle1", 7);
    expect_solution("Swap_Puzzle2", 10);
    expect_solution("Swap_Puzzle3", 7);
    expect_solution("Swap_Puzzle4", 11);
}

TEST(SwapSolvability, AnUnreachableTargetIsReportedAsSuch) {
    // Slots 1-2 and 3-4 are two separate pairs: piece 1 can never reach slot 3.
    AdjacencyTable split{{}, {2}, {1}, {4}, {3}};
    Result r = fewest_moves(
        home(4), [&](const Arrangement& a, std::vector<Move>& out) { swap_moves(split, a, out); },
        [](const Arrangement& a) { return a[0] == 3; });
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(r.exhausted);
    EXPECT_EQ(r.visited, 4u); // {12}{34} each swapped or not
    EXPECT_FALSE(symmetric({{}, {2}, {}}, 2));

    // A search that runs out of room says so instead of claiming unreachable.
    Result capped = fewest_moves(
        home(8), [](const Arrangement& a, std::vector<Move>& out) {
            for (int p = 1; p < static_cast<int>(a.size()); ++p) out.push_back({p, p + 1});
        },
        [](const Arrangement&) { return false; }, 100);
    EXPECT_FALSE(capped.found);
    EXPECT_FALSE(capped.exhausted);
}

// The A* search with its pattern-database bound against the plain
// breadth-first search, on puzzles small enough for both: the same figure
// for every split of the kinds into groups, and every slide a legal one.
TEST(SlideSearch, AgreesWithBreadthFirstSearch) {
    // A ring of four slots (5-8) with two arms of two (1-2 on 5, 3-4 on 7).
    const AdjacencyTable ring{{}, {5, 2}, {1}, {7, 4}, {3}, {1, 6, 8}, {5, 7}, {3, 6, 8}, {5, 7}};
    // A line: pieces cannot pass each other.
    const AdjacencyTable line{{}, {2}, {1, 3}, {2, 4}, {3, 5}, {4}};
    struct Case {
        const AdjacencyTable* table;
        Kinds start, goal;
    };
    const Case cases[] = {
        {&ring, {1, 1, 2, 2, 0, 0, 0, 0}, {2, 2, 1, 1, 0, 0, 0, 0}},
        {&ring, {1, 2, 3, 3, 0, 0, 0, 0}, {3, 3, 2, 1, 0, 0, 0, 0}},
        {&ring, {1, 2, 3, 1, 2, 0, 0, 0}, {2, 1, 1, 3, 0, 0, 2, 0}},
        {&line, {1, 0, 2, 0, 0}, {0, 0, 0, 1, 2}},
        {&line, {1, 1, 0, 0, 0}, {0, 0, 0, 1, 1}},
    };
    const std::vector<std::vector<std::vector<int>>> splits = {{}, {{1, 2, 3}}, {{1}, {2}, {3}}, {{1, 3}, {2}}};
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.start.size());
        // The same puzzle for the plain search: one piece per slot, empty places included.
        Arrangement at;
        std::vector<int> kind_of;
        for (int slot = 1; slot <= n; ++slot) at.push_back(slot), kind_of.push_back(c.start[static_cast<size_t>(slot - 1)]);
        auto kinds = [&](const Arrangement& a) {
            Kinds k(static_cast<size_t>(n), 0);
            for (size_t p = 0; p < a.size(); ++p) k[static_cast<size_t>(a[p] - 1)] = kind_of[p];
            return k;
        };
        Result bfs = fewest_moves(
            at,
            [&](const Arrangement& a, std::vector<Move>& out) {
                for (int p = 1; p <= n; ++p)
                    for (int q = 1; q <= n; ++q)
                        if (kind_of[static_cast<size_t>(p - 1)] != 0 && kind_of[static_cast<size_t>(q - 1)] == 0) {
                            const auto& l = (*c.table)[static_cast<size_t>(a[static_cast<size_t>(p - 1)])];
                            if (std::find(l.begin(), l.end(), a[static_cast<size_t>(q - 1)]) != l.end())
                                out.push_back({p, q});
                        }
            },
            [&](const Arrangement& a) { return kinds(a) == c.goal; });
        ASSERT_TRUE(bfs.found);
        for (const auto& groups : splits) {
            SlideResult r = fewest_slides(*c.table, c.start, {c.goal}, groups);
            ASSERT_TRUE(r.found);
            EXPECT_EQ(r.moves, bfs.moves);
            Kinds k = c.start;
            for (const Slide& s : r.path) {
                const auto& l = (*c.table)[static_cast<size_t>(s.from)];
                EXPECT_NE(std::find(l.begin(), l.end(), s.to), l.end());
                ASSERT_NE(k[static_cast<size_t>(s.from - 1)], 0);
                ASSERT_EQ(k[static_cast<size_t>(s.to - 1)], 0);
                std::swap(k[static_cast<size_t>(s.from - 1)], k[static_cast<size_t>(s.to - 1)]);
            }
            EXPECT_EQ(k, c.goal);
        }
    }
}

TEST(SlideSearch, UnreachableGoalsAndLimits) {
    const AdjacencyTable line{{}, {2}, {1, 3}, {2, 4}, {3, 5}, {4}};
    struct Case {
        Kinds start, goal;
        std::vector<std::vector<int>> groups;
    };
    // Pieces on a line never pass each other, found by exhausting the moves
    // (no bound) or at once by a group holding both kinds; other piece counts
    // never arise.
    const Case cases[] = {
        {{1, 2, 0, 0, 0}, {2, 1, 0, 0, 0}, {}},
        {{1, 2, 0, 0, 0}, {0, 0, 0, 2, 1}, {{1, 2}}},
        {{1, 2, 0, 0, 0}, {1, 0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SlideResult r = fewest_slides(line, c.start, {c.goal}, c.groups);
        EXPECT_FALSE(r.found);
        EXPECT_TRUE(r.exhausted);
    }
    // A one-way step (1 lists 2, 2 does not list 1).
    SlideResult oneway = fewest_slides({{}, {2}, {}}, {1, 0}, {{0, 1}}, {{1}});
    EXPECT_EQ(oneway.moves, 1);
    SlideResult back = fewest_slides({{}, {2}, {}}, {0, 1}, {{1, 0}}, {{1}});
    EXPECT_FALSE(back.found);
    EXPECT_TRUE(back.exhausted);

    // Out of room, and data it cannot hold: neither found nor exhausted.
    const AdjacencyTable ring{{}, {2, 8}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 8}, {7, 1}};
    SlideResult capped = fewest_slides(ring, {1, 2, 3, 4, 0, 0, 0, 0}, {{0, 0, 0, 0, 1, 2, 3, 4}}, {}, 10);
    EXPECT_FALSE(capped.found);
    EXPECT_FALSE(capped.exhausted);
    SlideResult bad = fewest_slides(line, {1, 9, 0, 0, 0}, {{0, 0, 0, 1, 9}}, {});
    EXPECT_FALSE(bad.found);
    EXPECT_FALSE(bad.exhausted);
}

} // namespace
} // namespace lk::test
