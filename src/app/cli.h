#pragma once
// Small helpers shared by the sub-commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_game.h"

namespace lk::cli {

// Reads the options every runner takes (--as, --save-dir, --seed, --screen);
// what is left is returned in `positional`. False with `error` on a bad option.
bool parse_run_options(const std::vector<std::string>& args, HeadlessOptions& options,
                       std::vector<std::string>& positional, std::string& error);

// Loads and starts a scene on `game`; prints the scene's faults and returns false when it has any.
bool load_or_report(HeadlessGame& game, const std::string& scene);

int cmd_check(const std::vector<std::string>& args);
int cmd_autoplay(const std::vector<std::string>& args);
int cmd_schema(const std::vector<std::string>& args);
int cmd_play(const std::vector<std::string>& args);

} // namespace lk::cli
