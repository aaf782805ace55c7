#include "backends/web/web_game.h"

#include <algorithm>
#include <random>
#include <span>

#include "backends/web/web_js.h"
#include "core/global.h"
#include "core/nrbf_reader.h"
#include "core/nrbf_writer.h"
#include "platform/registry.h"

// Defined only in the test build (test_hooks.cpp): puts services that record
// what the game asks of them in front of these, before the scene starts.
extern "C" __attribute__((weak)) void lk_test_services(lk::Platform* platform);

namespace lk {

namespace {
constexpr std::size_t kLogLinesKept = 2000; // the page's console keeps the rest
}

WebGame::WebGame(const BehaviourRegistry& registry, LoadedScene scene, const std::string& data_folder,
                 std::optional<std::uint64_t> test_seed)
    : registry_(registry),
      textures_(scene.game.folder),
      storage_(data_folder),
      app_(scene.game.app_id, textures_),
      http_(completions_, textures_),
      kit_(completions_),
      web_view_(completions_),
      screenshot_(textures_),
      renderer_(textures_) {
    // Only a test page (its address has a seed) keeps the record its probes read.
    audio_.record(test_seed.has_value());
    world_ = std::make_unique<World>(platform());
    world_->log().set_limit(kLogLinesKept);
    world_->log().set_sink([](const LogLine& line) {
        int level = line.level == LogLevel::Error ? 2 : line.level == LogLevel::Warning ? 1 : 0;
        lkjs_log(level, line.text.c_str());
    });
    if (test_seed) {
        world_->random().set_seed(*test_seed);
        manual_ = true;
    } else {
        // Each player's game differs (the title draws the score at random).
        world_->random().set_seed(std::random_device{}());
    }
    start_scene(*world_, std::move(scene), registry_);
}

WebGame::~WebGame() = default;

Platform WebGame::platform() {
    Platform p;
    p.kind = PlatformKind::Web;
    p.storage = &storage_;
    p.url_opener = &url_opener_;
    p.app = &app_;
    p.http = &http_;
    p.host_page = &host_page_;
    p.kit = &kit_;
    p.web_view = &web_view_;
    p.screenshot = &screenshot_;
    p.audio = &audio_;
    p.completions = &completions_;
    if (lk_test_services) lk_test_services(&p);
    return p;
}

void WebGame::frame(double now_ms) {
    if (stopped_) return;
    double elapsed = last_ms_ < 0 ? 0 : (now_ms - last_ms_) / 1000.0;
    last_ms_ = now_ms;
    if (manual_) {
        acc_ = 0;
        draw();
        return;
    }
    acc_ += std::max(0.0, elapsed);
    // The first frame is stepped at once so the scene's start shows without waiting.
    if (first_frame_) acc_ = std::max(acc_, kFrame);
    int steps = 0;
    while (acc_ >= kFrame && steps < kMaxStepsPerFrame && !stopped_) {
        tick();
        acc_ -= kFrame;
        ++steps;
    }
    if (steps == kMaxStepsPerFrame) acc_ = 0;
    draw();
}

long WebGame::step(int n, bool until_fetch) {
    for (int i = 0; i < n && !stopped_; ++i) {
        tick();
        if (until_fetch && http_.in_flight() > 0) break;
    }
    draw();
    return frames_;
}

void WebGame::tick() {
    world_->tick(kFrame);
    ++frames_;
    if (app_.quit_requested()) {
        stopped_ = true;
        lkjs_log(0, "latchkey: the game has ended");
    }
}

void WebGame::draw() {
    if (stopped_) return;
    renderer_.draw(world_->draw_list(), world_->camera());
    if (first_frame_) {
        first_frame_ = false;
        lkjs_ready();
    }
}

void WebGame::pointer(Pointer kind, float canvas_x, float canvas_y) {
    Vec2 at{canvas_x, canvas_y};
    Input& in = world_->input();
    switch (kind) {
    case Pointer::Move: in.pointer_move(at); break;
    case Pointer::Down: in.pointer_down(at); break;
    case Pointer::Up: in.pointer_up(at); break;
    }
}

void WebGame::back_key(bool down) {
    if (down) world_->input().key_down(Key::Escape);
    else world_->input().key_up(Key::Escape);
}

void WebGame::vexa_call(const std::string& domain) {
    // The domain is data: handed to the game's operation as a string, nothing else.
    Behaviour* global = world_->find_behaviour(Global::kClassName);
    if (!global) {
        world_->log().warning("vexa_call: this scene has no Global");
        return;
    }
    world_->call(global, "vexa_call", nlohmann::json(domain));
}

std::string WebGame::save_path() { return storage_.data_path() + world_->state().get<GlobalState>().game_name + ".txt"; }

std::string WebGame::import_save(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes && size > 0) return "no file";
    if (size > max_save_bytes) return "the file is too large to be a save file";
    SaveData data;
    std::string error;
    if (!decode_save(std::span<const std::uint8_t>(bytes, size), data, error)) return "not a save file: " + error;
    // Stored as the game writes it, so what lands in the folder is exactly what the reader accepted.
    if (!storage_.write_atomic(world_->state().get<GlobalState>().game_name + ".txt", encode_save(data), &error))
        return "could not store the save: " + error;
    stopped_ = true;
    return "";
}

} // namespace lk
