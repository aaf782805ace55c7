#pragma once
// A scene running on the headless back end with fixed 1/60 s frames: what
// tests, autoplay and the tools drive.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_platform.h"
#include "engine/scene_loader.h"
#include "platform/world.h"

namespace lk {

class BehaviourRegistry;

struct HeadlessOptions {
    PlatformKind kind = PlatformKind::Desktop;
    std::string save_dir;       // "" makes a fresh temporary folder, removed afterwards
    std::uint64_t seed = 1;
    int screen_w = 800, screen_h = 480;
    bool memory_saves = false;  // the save files kept in memory, never on disk (a search's games)
    ScreenshotKit* screenshot = nullptr; // replaces the simulated captures (a benchmark drawing real ones)
};

class HeadlessGame {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    HeadlessGame(const BehaviourRegistry& registry, HeadlessOptions options);
    ~HeadlessGame();

    // Loads and starts a scene; false with the loader's errors when it has faults.
    bool load(const std::string& scene_path, std::vector<SceneError>* errors = nullptr);
    bool load_text(const std::string& text, const std::string& folder = "", std::vector<SceneError>* errors = nullptr);
    bool start(LoadedScene scene);

    void step(int frames = 1);
    // Runs after each frame step, whoever asked for the step (a check that
    // looks at every frame of a script).
    void on_step(std::function<void()> fn) { on_step_ = std::move(fn); }
    void wait(double seconds) { step(static_cast<int>(seconds * 60.0 + 0.5)); }

    // A second game that runs on from this one as it stands, on services of
    // its own: a fresh save folder holding a copy of this game's save files,
    // and the records of the kit, http, web view, audio and the rest as they
    // are now (HeadlessPlatform::copy). Saves and platform calls of the copy
    // never reach this game. Null, with the reason in `why`, when the world
    // or the services cannot be copied now (World::copy). A game that keeps
    // its saves in memory gives the copy a copy of them instead.
    std::unique_ptr<HeadlessGame> copy(std::string* why = nullptr) const;

    World& world() { return *world_; }
    HeadlessPlatform& platform() { return *platform_; }
    const std::string& save_dir() const { return save_dir_; }
    const BehaviourRegistry& registry() const { return registry_; }

private:
    const BehaviourRegistry& registry_;
    HeadlessOptions options_;
    std::string save_dir_;
    bool own_save_dir_ = false;
    std::unique_ptr<HeadlessPlatform> platform_;
    std::unique_ptr<World> world_;
    std::function<void()> on_step_;
};

} // namespace lk
