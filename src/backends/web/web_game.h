#pragma once
// The browser back end: one scene in the page's canvas, fed with the page's
// pointer and key events, stepped in fixed 1/60 s frames from the browser's
// animation frames, drawn after each.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backends/headless/headless_kit.h"
#include "backends/headless/headless_web_view.h"
#include "backends/web/canvas_renderer.h"
#include "backends/web/web_services.h"
#include "engine/scene_loader.h"
#include "platform/platform.h"
#include "platform/services/file_storage.h"
#include "platform/world.h"

namespace lk {

class BehaviourRegistry;

class WebGame {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int kMaxStepsPerFrame = 5; // after a stall, catch up this far and drop the rest

    // `data_folder` is the persistent folder (IndexedDB-backed), ending with '/'.
    // With `test_seed` (test builds only), the random source starts from it
    // and the game moves only when the test steps it, from the first frame on.
    WebGame(const BehaviourRegistry& registry, LoadedScene scene, const std::string& data_folder,
            std::optional<std::uint64_t> test_seed = std::nullopt);
    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // One animation frame: steps the game for the real time that passed, then draws.
    void frame(double now_ms);

    enum class Pointer { Move, Down, Up };
    void pointer(Pointer kind, float canvas_x, float canvas_y);
    void back_key(bool down);
    // The page's call into the game with its domain.
    void vexa_call(const std::string& domain);
    // Replaces the save with an imported file when the save reader accepts
    // it; "" on success, else why it was refused. Stops the game either way
    // on success, so nothing overwrites the import before the page reloads.
    std::string import_save(const std::uint8_t* bytes, std::size_t size);
    std::string save_path();

    // Test builds: the test steps the game itself and animation frames only
    // draw, so real time can neither add nor drop steps between its actions.
    void set_manual(bool on) { manual_ = on; }
    // Up to `n` fixed steps, then a draw; returns the frames stepped so far.
    // With `until_fetch`, stops after a step that left a fetch in flight, so
    // the test can let its answer arrive before the game moves on.
    long step(int n, bool until_fetch);
    long frames_stepped() const { return frames_; }
    std::size_t http_in_flight() const { return http_.in_flight(); }

    World& world() { return *world_; }
    // What the probes of test builds read.
    WebAudio& audio() { return audio_; }
    HeadlessKit& kit() { return kit_; }
    HeadlessWebView& web_view() { return web_view_; }
    bool stopped() const { return stopped_; }

private:
    Platform platform();
    void tick();
    void draw();

    const BehaviourRegistry& registry_;
    CompletionQueue completions_;
    WebTextures textures_;
    FileStorage storage_;
    WebUrlOpener url_opener_;
    WebApp app_;
    WebHttp http_;
    WebHostPage host_page_;
    // Android's kit and web view do nothing in a browser; the simulations stand in.
    HeadlessKit kit_;
    HeadlessWebView web_view_;
    WebScreenshot screenshot_;
    WebAudio audio_;
    CanvasRenderer renderer_;
    std::unique_ptr<World> world_; // last, so it goes first

    double last_ms_ = -1;
    double acc_ = 0;
    bool first_frame_ = true;
    bool stopped_ = false;
    bool manual_ = false;
    long frames_ = 0;
};

} // namespace lk
