/*
 * Runs a scene by pairing a world with the simulated services it uses. Both load functions parse
 * first and pass a good scene to start(), which builds the platform and then the world on top of
 * it; step() then ticks that world. A failed load leaves the scene that was running untouched. The
 * world holds pointers into the platform, so it is created after it and destroyed before it.
 */
#include "backends/headless/headless_game.h"

#include <filesystem>
#include <random>

#include "platform/registry.h"

namespace fs = std::filesystem;

namespace lk {

HeadlessGame::HeadlessGame(const BehaviourRegistry& registry, HeadlessOptions options)
    : registry_(registry), options_(std::move(options)) {
    save_dir_ = options_.save_dir;
    if (save_dir_.empty()) {
        std::random_device rd;
        fs::path p = fs::temp_directory_path() / ("latchkey-" + std::to_string(rd()) + std::to_string(rd()));
        save_dir_ = p.string();
        // Marks the folder for removal in the destructor; a folder given by the caller is left in
        // place.
        own_save_dir_ = true;
    }
}

HeadlessGame::~HeadlessGame() {
    // The world goes first because it uses the services, and the folder last, once the storage no
    // longer works in it.
    world_.reset();
    platform_.reset();
    if (own_save_dir_) {
        // With an error code remove_all reports failure without a filesystem exception, which must
        // not leave a destructor.
        std::error_code ec;
        fs::remove_all(save_dir_, ec);
    }
}

bool HeadlessGame::load(const std::string& scene_path, std::vector<SceneError>* errors) {
    auto result = load_scene(scene_path, registry_);
    if (!result.ok()) {
        if (errors) *errors = std::move(result.errors);
        return false;
    }
    return start(std::move(*result.scene));
}

bool HeadlessGame::load_text(const std::string& text, const std::string& folder, std::vector<SceneError>* errors) {
    auto result = load_scene_text(text, folder, "scene.json", registry_);
    if (!result.ok()) {
        if (errors) *errors = std::move(result.errors);
        return false;
    }
    return start(std::move(*result.scene));
}

bool HeadlessGame::start(LoadedScene scene) {
    // Assigning platform_ below destroys the old services, so the old world must be gone by then.
    world_.reset();
    platform_ = std::make_unique<HeadlessPlatform>(save_dir_, options_.kind, options_.screen_w, options_.screen_h,
                                                   scene.game.app_id);
    if (options_.memory_saves) platform_->storage().keep_in_memory();
    Platform platform = platform_->platform();
    if (options_.screenshot) platform.screenshot = options_.screenshot;
    world_ = std::make_unique<World>(platform);
    // Seeded before the scene starts, so random draws made during its start repeat from run to
    // run.
    world_->random().set_seed(options_.seed);
    start_scene(*world_, std::move(scene), registry_);
    return true;
}

std::unique_ptr<HeadlessGame> HeadlessGame::copy(std::string* why) const {
    std::string reason;
    auto refuse = [&](std::string r) -> std::unique_ptr<HeadlessGame> {
        if (why) *why = std::move(r);
        return nullptr;
    };
    if (!world_ || !platform_) return refuse("no scene is running");
    if (options_.screenshot) return refuse("the game takes its captures from a screenshot kit of its own");
    HeadlessOptions o = options_;
    o.save_dir.clear(); // a folder of its own, removed with the copy
    // On any refusal below, destroying `out` also removes its temporary folder and whatever was
    // copied into it.
    auto out = std::make_unique<HeadlessGame>(registry_, o);
    platform_->storage().flush(); // the folder is copied as the saves left it
    std::error_code ec;
    // A folder that does not exist is no error: the copy then simply starts without save files.
    if (fs::exists(save_dir_, ec)) {
        fs::copy(save_dir_, out->save_dir_, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec) return refuse("the save folder could not be copied: " + ec.message());
    }
    out->platform_ = platform_->copy(out->save_dir_, reason);
    if (!out->platform_) return refuse(reason);
    if (platform_->storage().in_memory()) {
        out->platform_->storage().keep_in_memory();
        out->platform_->storage().copy_memory(platform_->storage());
    }
    // Last, because the new world is bound to the copied services and needs them complete. The
    // on_step callback is not carried over.
    out->world_ = world_->copy(out->platform_->platform(), &reason);
    if (!out->world_) return refuse(reason);
    return out;
}

void HeadlessGame::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Needs a started scene. Each tick advances 1/60 s, so step(30) covers half a second.
        world_->tick(kFrame);
        if (on_step_) on_step_();
    }
}

} // namespace lk
