#pragma once
// The soak: a scene played by random pointer presses, drags, key presses and
// waits under a fixed seed, with the game's invariants checked every frame.
// Program restarts happen along the way (now and then, when the player quits
// and after the game's end), always on the same save folder.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/platform_kind.h"

namespace lk::test {

struct SoakOptions {
    std::string scene;            // folder holding scene.json
    PlatformKind kind = PlatformKind::Desktop;
    int frames = 20000;
    std::uint64_t seed = 1;
    std::string save_dir;         // kept between the program starts of one soak
    // Saves are expected to fail (read-only or full storage): the game's
    // "could not save the game" error is then allowed and the file may be
    // left as it was.
    bool saves_fail = false;
};

struct SoakReport {
    std::vector<std::string> failures; // each with the frame and the recent actions
    int frames = 0;
    int actions = 0;
    int program_starts = 0;
    int saves = 0;                    // successful writes of the save file
    int longest_lock_frames = 0;      // longest run of frames with the input lock held
    int game_ends = 0;
};

SoakReport run_soak(const SoakOptions& options);

// Several soaks in one process, each game a world of its own, taking turns
// action by action: a game that leaked into another's state would break the
// other's invariants.
std::vector<SoakReport> run_soaks_side_by_side(const std::vector<SoakOptions>& options);

} // namespace lk::test
