#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/cli.h"
#include "assembly/game_registry.h"
#ifdef LK_HAVE_DESKTOP
#include "backends/desktop/desktop_game.h"
#endif

namespace lk::cli {

namespace {

// The embedded demo when it is there, else the engine's core test scene;
// looked up from the working folder, then from the source tree.
std::string default_scene() {
    namespace fs = std::filesystem;
    for (const char* rel : {"scenes/demo", "tests/data/core"}) {
        std::error_code ec;
        if (fs::exists(fs::path(rel) / "scene.json", ec)) return rel;
        fs::path in_tree = fs::path(LK_SOURCE_DIR) / rel;
        if (fs::exists(in_tree / "scene.json", ec)) return in_tree.string();
    }
    return "scenes/demo";
}

void suggest_headless() {
    std::fprintf(stderr,
                 "  Play it in a browser instead:       scripts/play --web   (builds and serves the web build)\n"
                 "  Run a scene with a script:          latchkey autoplay SCENE SCRIPT\n"
                 "  Render a frame to a picture:        latchkey shot SCENE OUT.png\n");
}

} // namespace

int cmd_play(const std::vector<std::string>& args) {
    HeadlessOptions options;
    std::vector<std::string> rest, pos;
    std::string error;
    long long frames = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--frames") {
            rest.push_back(args[i]);
            continue;
        }
        char* end = nullptr;
        const char* v = i + 1 < args.size() ? args[++i].c_str() : "";
        frames = std::strtoll(v, &end, 10);
        if (!*v || *end || frames < 1) {
            error = "--frames takes a number of frames, at least 1";
            break;
        }
    }
    if (!error.empty() || !parse_run_options(rest, options, pos, error) || pos.size() > 1) {
        std::fprintf(stderr, "%s%susage: latchkey play [SCENE] [--as desktop|android|web] [--save-dir DIR] [--seed N] [--frames N]\n",
                     error.c_str(), error.empty() ? "" : "\n");
        return 2;
    }
    std::string scene = pos.empty() ? default_scene() : pos[0];
#ifdef LK_HAVE_DESKTOP
    DesktopOptions desktop;
    desktop.kind = options.kind;
    desktop.save_dir = options.save_dir;
    // A player gets a fresh game each run (the title draws the score at
    // random); --seed replays one, as autoplay and shot always do.
    bool seeded = std::find(args.begin(), args.end(), "--seed") != args.end();
    desktop.seed = seeded ? options.seed : std::random_device{}();
    desktop.frames = frames;
    int rc = play_in_window(game_registry(), scene, desktop);
    if (rc == kPlayNoDisplay) {
        std::fprintf(stderr, "latchkey: there is no display to open a window on.\n");
        suggest_headless();
    }
    return rc;
#else
    (void)scene;
    std::fprintf(stderr, "latchkey: this build has no window back end.\n");
    suggest_headless();
    return 2;
#endif
}

} // namespace lk::cli
