#include <cstdio>
#include <map>

#include "app/cli.h"
#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "platform/registry.h"
#include "puzzles/piece_puzzle.h"

namespace lk::cli {

int cmd_check(const std::vector<std::string>& args) {
    ParsedArgs parsed;
    if (int rc = parse_command(*find_command("check"), args, parsed, 1, 1); rc >= 0) return rc;
    const BehaviourRegistry& reg = game_registry();
    auto result = load_scene(parsed.positional[0], reg, {}, NodeLocations::keep);
    if (!result.ok()) {
        for (auto& e : result.errors) std::printf("%s\n", e.format().c_str());
        std::printf("%zu error%s\n", result.errors.size(), result.errors.size() == 1 ? "" : "s");
        return 1;
    }
    LoadedScene& scene = *result.scene;
    Findings findings = check_scene(reg, *scene.root);
    auto print = [&scene](const Finding& f, const char* prefix) {
        SceneError e{scene.file, 0, 0, f.node ? f.node->path() : "", prefix + f.message};
        if (f.node) {
            if (e.node_path.empty()) e.node_path.assign(1, '.');
            if (auto it = scene.locations.find(f.node); it != scene.locations.end())
                e.line = it->second.first, e.column = it->second.second;
        }
        std::printf("%s\n", e.format().c_str());
    };
    for (auto& f : findings) print(f, "");
    // Puzzle figures are information, not faults.
    for (auto& f : puzzle_notes(*scene.root)) print(f, "note: ");
    // --solve: the search of the game, after the scene's own faults.
    const bool unwinnable = findings.empty() && parsed.has("--solve") && check_solve(parsed.positional[0]) != 0;
    if (!findings.empty()) {
        std::printf("%zu finding%s\n", findings.size(), findings.size() == 1 ? "" : "s");
        return 1;
    }
    if (unwinnable) return 1;
    std::printf("%s: no faults found\n", scene.file.c_str());
    return 0;
}

} // namespace lk::cli
