/*
 * Plays a scene headlessly up to some moment and writes that frame as a PNG. The scene is loaded,
 * stepped a few frames and, if a script is given, driven by it; a failure on the way ends the
 * command before a picture is written. A build without the desktop backend still checks the
 * arguments, then reports that it cannot draw.
 */
#include "app/cmd_shot.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/cli.h"
#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#ifdef LK_HAVE_DESKTOP
#include "backends/desktop/shot.h"
#endif

namespace lk::cli {

namespace {
// Frames run before the script (or the shot), so start-up work has shown.
constexpr int kSettleFrames = 3;
}

int cmd_shot(const std::vector<std::string>& args) {
    const CommandSpec& spec = *find_command("shot");
    ParsedArgs parsed;
    if (int rc = parse_command(spec, args, parsed, 2, 2); rc >= 0) return rc;
    HeadlessOptions options;
    std::string error;
    if (!run_options(parsed, options, error)) return usage_error(spec, error);
    const std::string script = parsed.has("--script") ? parsed.values("--script")[0] : std::string();
    const auto& pos = parsed.positional;
#ifdef LK_HAVE_DESKTOP
    std::vector<ScriptLine> lines;
    // Read before the game is built, so a bad script fails without loading a scene.
    if (!script.empty() && !load_script(script, lines, error)) {
        std::fprintf(stderr, "latchkey: %s\n", error.c_str());
        return 1;
    }
    HeadlessGame game(game_registry(), options);
    if (!load_or_report(game, pos[0])) return 1;
    game.step(kSettleFrames);
    if (!lines.empty()) {
        Autoplay play(game, std::filesystem::path(script).parent_path().string());
        AutoplayResult r = play.run(lines);
        if (!r.ok) {
            std::fprintf(stderr, "%s: %s\n", script.c_str(), r.message.c_str());
            return 1;
        }
    }
    // A named local, so it stays alive until the PNG has been written.
    MediaLibraries media;
    if (!write_frame_png(game.world(), options.screen_w, options.screen_h, pos[1], &error)) {
        std::fprintf(stderr, "latchkey: cannot write %s: %s\n", pos[1].c_str(), error.c_str());
        return 1;
    }
    return 0;
#else
    (void)script;
    (void)pos;
    std::fprintf(stderr, "latchkey: this build has no renderer (SDL2 was not found when it was built)\n");
    return 2;
#endif
}

} // namespace lk::cli
