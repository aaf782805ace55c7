#include <algorithm>
#include <cstdio>

#include "app/cli.h"
#include "app/findings.h"
#include "assembly/game_registry.h"
#include "engine/scene_loader.h"
#include "plan/game_graph.h"
#include "plan/winnability.h"
#include "platform/registry.h"
#include "puzzles/piece_puzzle.h"

namespace lk::cli {

namespace {

const char* plural(size_t n) { return n == 1 ? "" : "s"; }

} // namespace

int cmd_check(const std::vector<std::string>& args) {
    ParsedArgs parsed;
    if (int rc = parse_command(*find_command("check"), args, parsed, 1, 1); rc >= 0) return rc;
    const bool strict = parsed.has("--strict");
    const BehaviourRegistry& reg = game_registry();
    auto result = load_scene(parsed.positional[0], reg, {}, NodeLocations::keep);
    for (auto& e : result.errors) {
        e.message = "error: " + e.message;
        std::printf("%s\n", e.format().c_str());
    }
    // A scene that did not load whole is checked as far as it was built.
    if (!result.scene && !result.partial) {
        std::printf("%zu error%s\n", result.errors.size(), plural(result.errors.size()));
        return 1;
    }
    LoadedScene& scene = result.scene ? *result.scene : *result.partial;
    Findings findings = check_scene(reg, *scene.root);
    // Faults that break the game while it runs; a search plays only a game without them.
    const bool runs = result.scene && std::none_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.severity == Severity::Error;
    });
    // Whether the game can be won, from the steps its behaviours declare; a
    // scene without the game's root is a test scene of the engine, no game.
    if (scene.root->behaviour("Global"))
        for (Finding& f : plan::winnability(plan::build_game_graph(reg, *scene.root), *scene.root))
            findings.push_back(std::move(f));

    size_t errors = result.errors.size(), warnings = 0;
    for (auto& f : findings) {
        (f.severity == Severity::Error ? errors : warnings)++;
        print_finding(scene, f, severity_prefix(f));
    }
    // Puzzle figures are information, not faults.
    for (auto& f : puzzle_notes(*scene.root)) print_finding(scene, f, "note: ");
    // --solve: the search of the game, when it runs at all.
    const bool unwinnable = runs && parsed.has("--solve") && check_solve(parsed.positional[0]) != 0;
    if (findings.empty() && !errors) {
        if (unwinnable) return 1;
        std::printf("%s: no faults found\n", scene.file.c_str());
        return 0;
    }
    std::printf("%zu error%s, %zu warning%s%s\n", errors, plural(errors), warnings, plural(warnings),
                strict && warnings ? " (--strict: warnings fail too)" : "");
    return errors || unwinnable || (strict && warnings) ? 1 : 0;
}

} // namespace lk::cli
