#pragma once
// The window back end: one SDL window showing a scene, fed with real input,
// stepped in fixed 1/60 s frames, reloaded when its scene.json changes.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/log.h"
#include "platform/services/platform_kind.h"

namespace lk {

class BehaviourRegistry;
struct LoadedScene;

struct DesktopOptions {
    PlatformKind kind = PlatformKind::Desktop;
    std::string save_dir;  // "" is the game's data folder
    std::uint64_t seed = 1;
    long long frames = 0;  // > 0: quit after this many presented frames (start-up profiling)
    bool design = false;   // start in designer mode (F2 switches it while playing)
    std::function<void(const LogLine&)> log; // each line of the game's log as it is written
    // Reports the scene's faults from the load the window plays (read with
    // node locations when set); true refuses to play it. Runs on the loading
    // thread, before the window opens.
    std::function<bool(const LoadedScene&)> refuse;
};

// Exit codes of play_in_window.
constexpr int kPlayOk = 0;
constexpr int kPlaySceneFaults = 1;
constexpr int kPlayNoDisplay = 2;

// True when a display server is named in the environment (X11 or Wayland),
// or SDL is told explicitly which video driver to use.
bool display_named();

// Runs until the window closes or the game quits; errors go to stderr. A
// scene `refuse`d returns kPlaySceneFaults, with a display or without.
int play_in_window(const BehaviourRegistry& registry, const std::string& scene_path, const DesktopOptions& options);

} // namespace lk
