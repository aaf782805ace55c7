// Solvability of the swap puzzles: a breadth-first search over each class's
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
template <class P>
void expect_solution(int fewest) {
    SCOPED_TRACE(P::kClassName);
    const SwapData& d = P::data();
    EXPECT_TRUE(symmetric(P::adjacency(), d.total_objects));
    EXPECT_FALSE(P::passes(home(d.total_objects)));
    Result r = swap_solution<P>();
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.moves, fewest);
    ASSERT_EQ(static_cast<int>(r.path.size()), fewest);
    Arrangement a = home(d.total_objects);
    for (const Move& m : r.path) {
        int from = a[static_cast<size_t>(m.first - 1)], to = a[static_cast<size_t>(m.second - 1)];
        const auto& list = P::adjacency()[static_cast<size_t>(from)];
        EXPECT_NE(std::find(list.begin(), list.end(), to), list.end()) << from << " -> " << to;
        apply(a, m);
    }
    EXPECT_TRUE(P::passes(a));
    EXPECT_EQ(P::matches(a), d.total_objects);
}

TEST(SwapSolvability, FewestMovesFromHome) {
    expect_solution<Swap_Puzzle1>(7);
    expect_solution<Swap_Puzzle2>(10);
    expect_solution<Swap_Puzzle3>(7);
    expect_solution<Swap_Puzzle4>(11);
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

} // namespace
} // namespace lk::test
