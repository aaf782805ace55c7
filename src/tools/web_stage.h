#pragma once
// A web game: the web runtime (the module, its script, the page's script and
// template, the same for every game) with one scene staged beside it, as
// the web build stages its own sites (src/backends/web/stage_scenes.py):
//   latchkey.data      what start-up reads: scene.json and the scene's other
//                      small files, /scene-files.json (every picture, sound and
//                      font, a picture with its size) and /start-scene
//   latchkey.data.gz   the same, gzip-compressed: what the page fetches
//   scenes/NAME/...    the pictures, sounds and fonts, fetched when needed
//   index.html         the template with the title screen's preload links,
//                      the game's title, icon, loading screen and save bar
#include <optional>
#include <string>
#include <vector>

#include "tools/webp_convert.h"

namespace lk::tools {

// The runtime's files, in the folder the web build writes (build/web/runtime).
inline constexpr const char* kRuntimeFiles[] = {"latchkey.js", "latchkey.wasm", "host.js", "index.html"};

struct StageOptions {
    std::string runtime;          // a folder holding kRuntimeFiles
    std::optional<bool> save_bar; // else the scene's game.save_bar, else off
    std::optional<WebpMode> webp; // WebP copies of the PNG pictures where they are smaller
};

struct StagedFile {
    std::string path;   // in the game, "/"-separated
    std::string bytes;
    bool at_load = false; // fetched before the first frame
};

struct StagedGame {
    std::string scene;             // the scene's folder name
    std::vector<StagedFile> files; // sorted by path
    std::vector<std::string> hosts; // the hosts the scene lists (game.hosts), which the game may fetch from
    std::vector<std::string> errors;
    int webp_written = 0, webp_kept_original = 0;
};

// Stages `scene` (a folder, or its scene.json). Faults (an unreadable
// runtime, a link out of the scene folder, a picture WebP cannot read) are
// in `errors`, and nothing should be written then.
StagedGame stage_web_game(const std::string& scene, const StageOptions& options);

// The game's files as a folder: written beside `out` and then put in its
// place, so a server never serves a half-written game. An existing `out`
// is replaced only when it is empty or an earlier export (it holds
// latchkey.data and index.html). False with `error` otherwise.
bool write_game_folder(const StagedGame& game, const std::string& out, std::string& error);

// The game's files as a zip archive.
std::string game_zip(const StagedGame& game);

// The runtime folder when none is given: the web build's, beside the
// program's build folder (build/web/runtime for build/default/latchkey), or
// in the source tree's build folder; "" when neither has one. `folder` is
// the web build's runtime-test for the runtime with the browser player's probes.
std::string find_runtime(const char* folder = "runtime");

// The browser player the command runs under Node.js (web/autoplay-driver.mjs
// of the source tree), or "".
std::string find_browser_driver();

} // namespace lk::tools
