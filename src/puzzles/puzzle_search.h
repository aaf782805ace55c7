#pragma once
// Breadth-first search over a piece puzzle's moves: the fewest moves from an
// arrangement to one that passes the puzzle's test. Puzzles whose layout is
// known use it to prove (in tests and in `latchkey check`) that their target
// can be reached at all.
#include <cstddef>
#include <functional>
#include <vector>

namespace lk::puzzle_search {

// Slot of each piece, piece "b1" first (the `val` of the pieces).
using Arrangement = std::vector<int>;
// Element k: the slots that slot k may exchange with; element 0 is unused.
using AdjacencyTable = std::vector<std::vector<int>>;

// Two pieces picked in this order (numbers from 1); their slots trade places.
struct Move {
    int first = 0;
    int second = 0;
    bool operator==(const Move&) const = default;
};

struct Result {
    bool found = false;      // a passing arrangement was reached
    bool exhausted = false;  // every reachable arrangement was visited (or the goal found)
    int moves = -1;          // fewest moves when found
    std::vector<Move> path;  // one shortest way there
    std::size_t visited = 0;
};

using MovesFn = std::function<void(const Arrangement&, std::vector<Move>&)>;
using PassesFn = std::function<bool(const Arrangement&)>;

// "b<k>" in slot k.
Arrangement home(int pieces);
// The two pieces of the move exchange their slots.
void apply(Arrangement& a, const Move& m);

// Gives up (found and exhausted both false) after `max_states` arrangements.
Result fewest_moves(const Arrangement& start, const MovesFn& moves, const PassesFn& passes,
                    std::size_t max_states = 4'000'000);

// Moves of a swap puzzle: any piece with any piece whose slot its slot lists.
void swap_moves(const AdjacencyTable& table, const Arrangement& a, std::vector<Move>& out);

// Whether slot a lists b exactly when b lists a, for slots 1 to n.
bool symmetric(const AdjacencyTable& table, int n);

// ---- Sliding pieces of a few kinds
//
// A puzzle whose pieces slide one at a time into an empty neighbouring slot,
// where pieces of one kind are alike (the test does not tell them apart). The
// breadth-first search above cannot reach deep answers in such puzzles, so
// this one is an A* search whose lower bound adds up pattern databases: for
// each group of kinds, the exact fewest slides of that group's pieces with
// every other piece taken away. Taking pieces away only removes obstacles and
// each slide moves one piece of one group, so the sum never overestimates and
// the first goal taken from the queue is reached in the fewest slides.

// Kind of the piece in each slot, slot 1 first: 0 for an empty place, 1 to 7
// for a piece. At most 21 slots.
using Kinds = std::vector<int>;

// The piece in slot `from` slides into the empty slot `to` (`from` lists `to`).
struct Slide {
    int from = 0;
    int to = 0;
    bool operator==(const Slide&) const = default;
};

struct SlideResult {
    bool found = false;      // a goal was reached
    bool exhausted = false;  // every arrangement that could still reach a goal was visited (or a goal found)
    int moves = -1;          // fewest slides when found
    std::vector<Slide> path; // one shortest way there
    std::size_t visited = 0; // arrangements stored by the search
};

// `groups` are sets of kinds, no kind in two of them; a kind in none adds
// nothing to the bound. Gives up (found and exhausted both false) after
// `max_states` arrangements, or at once on data it cannot hold.
SlideResult fewest_slides(const AdjacencyTable& table, const Kinds& start, const std::vector<Kinds>& goals,
                          const std::vector<std::vector<int>>& groups, std::size_t max_states = 4'000'000);

} // namespace lk::puzzle_search
