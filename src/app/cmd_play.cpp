#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/cli.h"
#include "app/findings.h"
#include "assembly/game_registry.h"
#ifdef LK_HAVE_DESKTOP
#include "backends/desktop/desktop_game.h"
#endif

namespace lk::cli {

namespace {

// The scene beside the program (a desktop export's scene/ folder), else the
// embedded demo when it is there, else the engine's core test scene; looked
// up from the working folder, then from the source tree.
std::string default_scene() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path() / "scene";
    if (!ec && fs::exists(beside / "scene.json", ec)) return beside.string();
    for (const char* rel : {"scenes/demo", "tests/data/core"}) {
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

// Prints the scene's errors and warnings; true when it has errors, which
// would break the game while it runs. Whether it can be won is check's
// question: a game under construction still plays.
bool report_faults(const LoadedScene& scene) {
    size_t errors = 0;
    for (const Finding& f : check_scene(game_registry(), *scene.root, Proofs::skip)) {
        errors += f.severity == Severity::Error;
        print_finding(scene, f, severity_prefix(f), stderr);
    }
    if (errors)
        std::fprintf(stderr, "latchkey: the scene has %zu error%s, so it is not played (latchkey check lists them all)\n",
                     errors, errors == 1 ? "" : "s");
    return errors != 0;
}

} // namespace

int cmd_play(const std::vector<std::string>& args) {
    const CommandSpec& spec = *find_command("play");
    ParsedArgs parsed;
    if (int rc = parse_command(spec, args, parsed, 0, 1); rc >= 0) return rc;
    HeadlessOptions options;
    std::string error;
    if (!run_options(parsed, options, error)) return usage_error(spec, error);
    long long frames = 0;
    if (parsed.has("--frames") && (!to_int(parsed.values("--frames")[0], frames) || frames < 1))
        return usage_error(spec, "--frames takes a number of frames, at least 1");
    const auto& pos = parsed.positional;
    std::string scene = pos.empty() ? default_scene() : pos[0];
#ifdef LK_HAVE_DESKTOP
    DesktopOptions desktop;
    desktop.kind = options.kind;
    desktop.save_dir = options.save_dir;
    // A player gets a fresh game each run (the title draws the score at
    // random); --seed replays one, as autoplay and shot always do.
    desktop.seed = parsed.has("--seed") ? options.seed : std::random_device{}();
    desktop.frames = frames;
    desktop.design = parsed.has("--design");
    // The game's own progress lines are for the one debugging it.
    const bool verbose = parsed.has("--verbose");
    desktop.log = [verbose](const LogLine& l) {
        if (verbose || l.level != LogLevel::Plain) std::fprintf(stderr, "%s\n", log_text(l).c_str());
    };
    // Checked on the load the window plays, not on one of its own.
    desktop.refuse = report_faults;
    int rc = play_in_window(game_registry(), scene, desktop);
    if (rc == kPlayNoDisplay) {
        std::fprintf(stderr, "latchkey: there is no display to open a window on.\n");
        suggest_headless();
    }
    return rc;
#else
    (void)scene;
    (void)frames;
    std::fprintf(stderr, "latchkey: this build has no window back end.\n");
    suggest_headless();
    return 2;
#endif
}

} // namespace lk::cli
