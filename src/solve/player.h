#pragma once
// Plays script lines on a headless game through the autoplay runner and
// keeps them, so what the search did can be written out and played again.
#include <map>
#include <string>
#include <vector>

#include "puzzles/puzzle_search.h"

namespace lk {
class HeadlessGame;
}

namespace lk::solve {

struct Action;

// Puzzle answers found once per puzzle node: a copied world's puzzle does
// not keep its original's search.
using PuzzleMemo = std::map<std::string, std::vector<puzzle_search::Move>>;

class Player {
public:
    explicit Player(HeadlessGame& game, PuzzleMemo* memo = nullptr) : game_(game), memo_(memo) {}
    PuzzleMemo* memo() { return memo_; }

    // Runs one autoplay command; false with the runner's message.
    bool run(const std::string& line);
    // Waits, in whole tenths of a second, until nothing is moving or due and
    // input is free (at most `limit` seconds); false when it never settles.
    bool settle(double limit = 12.0);
    // Waits a fixed time (a puzzle's pace between moves).
    void wait(const char* seconds);

    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string>& lines() { return lines_; }
    const std::string& failure() const { return failure_; }
    HeadlessGame& game() { return game_; }

private:
    HeadlessGame& game_;
    PuzzleMemo* memo_;
    std::vector<std::string> lines_;
    std::string failure_;
};

// Whether the game is at rest: input free, nothing in flight, no timed call,
// start or tween pending.
bool at_rest(HeadlessGame& game);

// Plays the action and waits for its effects; false (with player.failure())
// when it cannot be played here.
bool play(Player& player, const Action& action);

} // namespace lk::solve
