// `latchkey autoplay SCENE SCRIPT... --browser`: the scene staged on the web
// runtime as `export web` stages it (on the test runtime, whose probes step
// the game frame by frame), played in headless Chromium by the browser
// tests' player (web/autoplay-driver.mjs under Node.js).
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/cli.h"
#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "tools/web_stage.h"

extern char** environ;

namespace lk::cli {

namespace fs = std::filesystem;

namespace {

// Runs argv (looked up in PATH, no shell) with this program's output, and returns its exit status.
int run_here(const std::vector<std::string>& argv) {
    std::vector<char*> cargs;
    for (const auto& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
    cargs.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = 0;
    if (int rc = posix_spawnp(&pid, cargs[0], nullptr, nullptr, cargs.data(), environ); rc != 0) {
        std::fprintf(stderr, "latchkey autoplay: cannot start %s: %s (the browser player needs Node.js)\n", cargs[0],
                     std::strerror(rc));
        return 1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// A fresh folder for the staged game, removed with this object.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "latchkey-browser-XXXXXX").string();
        if (char* p = mkdtemp(pattern.data())) path = p;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

} // namespace

int autoplay_browser(const CommandSpec& spec, const ParsedArgs& parsed) {
    if (parsed.has("--as") && parsed.values("--as")[0] != "web")
        return usage_error(spec, "--browser runs the web build: --as web or no --as");
    HeadlessOptions checked;
    std::string error;
    if (!run_options(parsed, checked, error)) return usage_error(spec, error);
    const auto& pos = parsed.positional;
    const std::string& scene = pos[0];

    tools::StageOptions options;
    options.runtime = tools::find_runtime("runtime-test");
    std::string driver = tools::find_browser_driver();
    if (options.runtime.empty() || driver.empty()) {
        std::fputs("latchkey autoplay: --browser needs the web build's test runtime (build/web/runtime-test) and the\n"
                   "  browser player of the source tree; build the web preset once (./scripts/test does)\n",
                   stderr);
        return 1;
    }
    auto loaded = load_scene(scene, game_registry());
    if (!loaded.ok()) {
        for (auto& e : loaded.errors) std::fprintf(stderr, "%s\n", e.format().c_str());
        return 1;
    }
    tools::StagedGame game = tools::stage_web_game(scene, options);
    for (auto& e : game.errors) std::fprintf(stderr, "latchkey autoplay: %s\n", e.c_str());
    if (!game.errors.empty()) return 1;
    TempFolder tmp;
    if (tmp.path.empty()) {
        std::fputs("latchkey autoplay: cannot make a temporary folder\n", stderr);
        return 1;
    }
    std::string site = (tmp.path / "site").string();
    if (!tools::write_game_folder(game, site, error)) {
        std::fprintf(stderr, "latchkey autoplay: %s\n", error.c_str());
        return 1;
    }

    std::vector<std::string> argv = {"node", driver};
    if (parsed.has("--save-dir")) argv.insert(argv.end(), {"--save-dir", fs::absolute(checked.save_dir).string()});
    argv.insert(argv.end(), {"--seed", std::to_string(checked.seed)});
    argv.insert(argv.end(), {"--screen", std::to_string(checked.screen_w), std::to_string(checked.screen_h)});
    if (parsed.has("--quiet")) argv.push_back("--quiet");
    // The page runs under the portal's host name, as the headless web kind takes it (game.hosts).
    if (std::string host = loaded.scene->game.host("home_portal_host"); !host.empty())
        argv.insert(argv.end(), {"--host", host});
    // After "--", so a script whose name starts with "--" is not read as an option.
    argv.insert(argv.end(), {"--", site});
    for (std::size_t i = 1; i < pos.size(); ++i) argv.push_back(pos[i]);
    return run_here(argv);
}

} // namespace lk::cli
