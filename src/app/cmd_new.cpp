#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/cli.h"
#include "assembly/game_registry.h"
#include "solve/solve.h"
#include "tools/new_folder.h"
#include "tools/starter_game.h"

namespace lk::cli {

namespace {

// The starter's walkthrough.txt becomes the one `latchkey solve` finds, so it
// is the search's own pace: each step waits until the game is at rest. Solved
// as desktop; its end holds on every kind (the kind's end page is left to the
// runs that check it). "" when written, else why the written one stays.
std::string solved_walkthrough(const std::string& dir) {
    solve::Outcome o = solve::solve_scene(game_registry(), dir, {}, solve::EndCheck::AnyKind);
    if (!o.won) return "solve did not win the game";
    if (std::string failed = solve::replay(game_registry(), dir, {}, o.script); !failed.empty())
        return "the solved walkthrough does not play back: " + failed;
    std::string text = "# Run it with:\n"
                       "#   latchkey autoplay GAME GAME/walkthrough.txt\n"
                       "# Change it as the game grows, or write it again with\n"
                       "#   latchkey solve GAME --out GAME/walkthrough.txt\n"
                       "# (docs/autoplay.md has the commands, docs/solve.md the search).\n\n" +
                       o.script;
    std::ofstream f(std::filesystem::path(dir) / "walkthrough.txt", std::ios::binary);
    if (!(f << text) || !f.flush()) return "cannot write walkthrough.txt";
    return "";
}

} // namespace

int cmd_new(const std::vector<std::string>& args) {
    const CommandSpec& spec = *find_command("new");
    ParsedArgs parsed;
    if (int rc = parse_command(spec, args, parsed, 1, 1); rc >= 0) return rc;
    tools::StarterOptions options;
    if (parsed.has("--rooms")) {
        long long n = 0;
        if (!to_int(parsed.values("--rooms")[0], n) || n < tools::kMinRooms || n > tools::kMaxRooms)
            return usage_error(spec, "--rooms takes a number of rooms from " + std::to_string(tools::kMinRooms) + " to " +
                                         std::to_string(tools::kMaxRooms) + ", not \"" + parsed.values("--rooms")[0] + "\"");
        options.rooms = static_cast<int>(n);
    }
    const std::string& dir = parsed.positional[0];
    // Refused before anything is made, so a refusal leaves no trace.
    if (std::string why = tools::refuse_new_folder(dir); !why.empty()) {
        std::fprintf(stderr, "latchkey new: %s\n", why.c_str());
        return 1;
    }
    // The folder's own name titles the game.
    std::filesystem::path full = std::filesystem::absolute(dir).lexically_normal();
    if (!full.has_filename()) full = full.parent_path();
    options.name = full.filename().string();
    std::string error;
    if (!tools::write_new_folder(dir, tools::starter_files(options), error)) {
        std::fprintf(stderr, "latchkey new: %s\n", error.c_str());
        return 1;
    }
    if (std::string why = solved_walkthrough(dir); !why.empty())
        std::fprintf(stderr, "latchkey new: the walkthrough is the written one: %s\n", why.c_str());
    std::printf("A new game with %d room%s is in %s. Next:\n"
                "  latchkey check %s\n"
                "  latchkey play %s\n"
                "  latchkey autoplay %s %s/walkthrough.txt\n"
                "docs/designing-a-scene.md shows how it grows.\n",
                options.rooms, options.rooms == 1 ? "" : "s", dir.c_str(), dir.c_str(), dir.c_str(), dir.c_str(),
                dir.c_str());
    return 0;
}

} // namespace lk::cli
