#pragma once
// Puzzles as single steps of the search: the unsolved puzzles of the open
// zoom view, and each one's answer played through real presses (piece
// puzzles from their searched solution, the number lock from its answer,
// the rotation puzzle by turning its dial to each angle of its answer).
#include <string>
#include <vector>

namespace lk {
class World;
}

namespace lk::solve {

class Player;

struct OpenPuzzle {
    std::string node; // path of the puzzle's node
    std::string name; // "zoom3 (Swap_Puzzle1)"
};

std::vector<OpenPuzzle> open_puzzles(World& world);

// Plays the answer of the puzzle on `node`; false (with the player's
// failure) when no answer is known from the arrangement it shows.
bool play_puzzle(Player& player, const std::string& node);

} // namespace lk::solve
