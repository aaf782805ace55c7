#pragma once
// Small helpers shared by the sub-commands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/cli_spec.h"
#include "backends/headless/headless_game.h"
#include "platform/log.h"

namespace lk::cli {

// Reads the run options a command took (--as, --save-dir, --seed, --screen)
// into `options`. False with `error` on a bad value.
bool run_options(const ParsedArgs& args, HeadlessOptions& options, std::string& error);

// A whole number, the whole text.
bool to_int(const std::string& s, long long& out);

// Loads and starts a scene on `game`; prints the scene's faults and returns false when it has any.
bool load_or_report(HeadlessGame& game, const std::string& scene);

// A log line as the command line prints it: "warning: ..." and "error: ...",
// plain lines as they are.
std::string log_text(const LogLine& line);

int cmd_new(const std::vector<std::string>& args);
int cmd_check(const std::vector<std::string>& args);
int cmd_map(const std::vector<std::string>& args);
int cmd_autoplay(const std::vector<std::string>& args);
// `autoplay --browser`: the scripts in headless Chromium on the staged web game.
int autoplay_browser(const CommandSpec& spec, const ParsedArgs& parsed);
int cmd_schema(const std::vector<std::string>& args);
int cmd_play(const std::vector<std::string>& args);
// `latchkey export web|desktop ...`: the first word picks the kind.
int cmd_export(const std::vector<std::string>& args);
int cmd_export_web(const std::vector<std::string>& args);
int cmd_export_desktop(const std::vector<std::string>& args);
int cmd_solve(const std::vector<std::string>& args);
// `check --solve`: prints the search's report under the findings; 1 when the game cannot be won.
int check_solve(const std::string& scene);

} // namespace lk::cli
