/*
 * Plays a script against a scene without a window and turns the result into an exit code, or
 * prints the scene schema as JSON. A run's log goes to stdout and the verdict to stderr, so the
 * two can be redirected apart. With --browser the parsed arguments are handed to autoplay_browser
 * instead.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/cli.h"
#include "assembly/game_registry.h"
#include "backends/headless/autoplay.h"
#include "engine/scene_loader.h"
#include "nlohmann/json.hpp"

namespace lk::cli {

int cmd_autoplay(const std::vector<std::string>& args) {
    const CommandSpec& spec = *find_command("autoplay");
    ParsedArgs parsed;
    // The cast gives the largest size_t, so there is no upper limit here: --browser takes several
    // scripts, and the limit of one is applied below.
    if (int rc = parse_command(spec, args, parsed, 2, static_cast<std::size_t>(-1)); rc >= 0) return rc;
    if (parsed.has("--browser")) return autoplay_browser(spec, parsed);
    if (parsed.positional.size() > 2) return usage_error(spec, "unexpected operand \"" + parsed.positional[2] + "\": several scripts need --browser");
    HeadlessOptions options;
    std::string error;
    if (!run_options(parsed, options, error)) return usage_error(spec, error);
    const auto& pos = parsed.positional;
    std::vector<ScriptLine> lines;
    if (!load_script(pos[1], lines, error)) {
        std::fprintf(stderr, "latchkey: %s\n", error.c_str());
        return 1;
    }
    HeadlessGame game(game_registry(), options);
    if (!load_or_report(game, pos[0])) return 1;
    // For "runs/a.txt" the folder passed is "runs"; for a bare "a.txt" it is empty.
    Autoplay play(game, std::filesystem::path(pos[1]).parent_path().string());
    if (parsed.has("--quiet")) {
        // Printing is left out, not matching: expectations still see every line.
        auto print = [](const LogLine& l) {
            if (l.level != LogLevel::Plain) std::printf("%s\n", log_text(l).c_str());
        };
        Log& log = game.world().log();
        // Lines logged before this point are printed from the log itself, then the sink is set for
        // later ones.
        for (const LogLine& l : log.lines()) print(l);
        log.set_sink(print);
    } else {
        play.on_log([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    }
    AutoplayResult r = play.run(lines);
    // Stdout may be buffered, so it is flushed to keep the log ahead of the verdict.
    std::fflush(stdout);
    if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", pos[1].c_str(), r.message.c_str());
        return 1;
    }
    std::fprintf(stderr, "%s: every expectation held (%zu lines)\n", pos[1].c_str(), lines.size());
    return 0;
}

int cmd_schema(const std::vector<std::string>& args) {
    ParsedArgs parsed;
    if (int rc = parse_command(*find_command("schema"), args, parsed, 0, 0); rc >= 0) return rc;
    std::printf("%s\n", scene_schema(game_registry()).dump(2).c_str());
    return 0;
}

} // namespace lk::cli
