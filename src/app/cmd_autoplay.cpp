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
    HeadlessOptions options;
    std::vector<std::string> pos;
    std::string error;
    if (!parse_run_options(args, options, pos, error) || pos.size() != 2) {
        std::fprintf(stderr, "%s%susage: latchkey autoplay SCENE SCRIPT [--as desktop|android|web] [--save-dir DIR] "
                             "[--seed N] [--screen W H]\n",
                     error.c_str(), error.empty() ? "" : "\n");
        return 2;
    }
    std::vector<ScriptLine> lines;
    if (!load_script(pos[1], lines, error)) {
        std::fprintf(stderr, "latchkey: %s\n", error.c_str());
        return 1;
    }
    HeadlessGame game(game_registry(), options);
    if (!load_or_report(game, pos[0])) return 1;
    Autoplay play(game, std::filesystem::path(pos[1]).parent_path().string());
    play.on_log([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    AutoplayResult r = play.run(lines);
    std::fflush(stdout);
    if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", pos[1].c_str(), r.message.c_str());
        return 1;
    }
    std::fprintf(stderr, "%s: every expectation held (%zu lines)\n", pos[1].c_str(), lines.size());
    return 0;
}

int cmd_schema(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: latchkey schema\n");
        return 2;
    }
    std::printf("%s\n", scene_schema(game_registry()).dump(2).c_str());
    return 0;
}

} // namespace lk::cli
