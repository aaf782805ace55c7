// The browser build's start-up and the entry points the page calls. By the
// time main runs, the page has loaded the persistent folder from IndexedDB
// (pre.js), so the game reads its save as on any other platform.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "assembly/game_registry.h"
#include "backends/web/web_game.h"
#include "backends/web/web_js.h"
#include "engine/file_read.h"
#include "platform/services/storage.h"

namespace {

// Where the packaged scenes and the IndexedDB-backed folder live in the
// page's file system (see CMakeLists.txt and pre.js).
constexpr const char* kScenes = "/scenes/";
constexpr const char* kPersistent = "/data";
constexpr const char* kStartScene = "/start-scene";

lk::WebGame* g_game = nullptr;

// Start-up marks for the page's timeline (bench/web reports them).
EM_JS(void, lkjs_mark, (const char* name), {
    if (typeof performance !== 'undefined' && performance.mark) performance.mark(UTF8ToString(name));
});

} // namespace

// Defined only in the test build (test_hooks.cpp): the seed the page's
// address asks for, which also hands the stepping to the test.
extern "C" __attribute__((weak)) bool lk_test_start_seed(std::uint64_t* seed);

namespace {

// The scene a game starts: its package names it in /start-scene, so the
// same module serves every game.
std::string default_scene() {
    std::string name;
    lk::read_file(kStartScene, name, 256);
    return name;
}

// A packaged scene by its folder name; anything else gets the default.
std::string scene_folder(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string fallback = default_scene();
    if (argc > 1) {
        std::string name = argv[1];
        if (lk::is_plain_file_name(name) && fs::is_regular_file(kScenes + name + "/scene.json", ec))
            return kScenes + name;
        lkjs_log(1, ("latchkey: there is no scene \"" + name + "\" in this build; starting " + fallback).c_str());
    }
    return kScenes + fallback;
}

void frame() {
    if (g_game) g_game->frame(emscripten_get_now());
}

// The scene's pictures and sounds are not in the page's file system: the
// page knows them from the list the build wrote and fetches them when shown.
lk::SceneFiles site_files() {
    lk::SceneFiles files;
    files.exists = [](const std::string& path) { return lkjs_scene_file(path.c_str(), nullptr) != 0; };
    files.image_size = [](const std::string& path, bool& missing) -> std::optional<lk::ImageSize> {
        int size[2] = {0, 0};
        missing = lkjs_scene_file(path.c_str(), size) == 0;
        if (size[0] <= 0 || size[1] <= 0) return std::nullopt;
        return lk::ImageSize{size[0], size[1]};
    };
    // Resolving a path in the page's file system (where the pictures are
    // not) cost a third of the scene load: each part a JS call, each miss a
    // thrown error.
    files.listed = true;
    return files;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = scene_folder(argc, argv);
    lkjs_use_scene(folder.c_str());
    auto result = lk::load_scene(folder, lk::game_registry(), site_files());
    lkjs_mark("latchkey-scene-loaded");
    if (!result.ok()) {
        std::string text = "latchkey: the scene has faults:";
        for (auto& e : result.errors) text += "\n" + e.format();
        lkjs_fatal(text.c_str());
        return 1;
    }
    // The desktop's folder rule, under the IndexedDB mount.
    setenv("XDG_DATA_HOME", kPersistent, 1);
    std::string data = lk::default_data_folder(result.scene->game.app_id);
    std::optional<std::uint64_t> seed;
    if (std::uint64_t s = 0; lk_test_start_seed && lk_test_start_seed(&s)) seed = s;
    g_game = new lk::WebGame(lk::game_registry(), std::move(*result.scene), data, seed);
    lkjs_mark("latchkey-scene-started");
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void lk_web_pointer(int kind, float x, float y) {
    if (!g_game) return;
    auto k = kind == 1 ? lk::WebGame::Pointer::Down : kind == 2 ? lk::WebGame::Pointer::Up : lk::WebGame::Pointer::Move;
    g_game->pointer(k, x, y);
}

EMSCRIPTEN_KEEPALIVE void lk_web_key(int down) {
    if (g_game) g_game->back_key(down != 0);
}

EMSCRIPTEN_KEEPALIVE void lk_web_vexa_call(const char* domain) {
    if (g_game && domain) g_game->vexa_call(domain);
}

EMSCRIPTEN_KEEPALIVE void lk_web_http_done(int id, int status, int network_error, const char* error,
                                           const std::uint8_t* body, int length, int image, int width, int height) {
    lk::HttpResponse r;
    r.status = status;
    r.network_error = network_error != 0;
    if (error) r.error = error;
    if (body && length > 0) r.body.assign(reinterpret_cast<const char*>(body), static_cast<std::size_t>(length));
    if (lk::WebHttp* http = lk::WebHttp::current()) http->finish(id, std::move(r), image, width, height);
    else if (image) lkjs_image_free(image);
}

// "" when the file replaced the save, else why it was refused.
EMSCRIPTEN_KEEPALIVE const char* lk_web_import_save(const std::uint8_t* bytes, int length) {
    static std::string answer;
    answer = !g_game ? "the game has not started" : length < 0 ? "no file"
                                                              : g_game->import_save(bytes, static_cast<std::size_t>(length));
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* lk_web_save_path() {
    static std::string path;
    path = g_game ? g_game->save_path() : "";
    return path.c_str();
}

} // extern "C"

namespace lk {
// For the test build's probes (test_hooks.cpp).
WebGame* web_game() { return g_game; }
} // namespace lk
