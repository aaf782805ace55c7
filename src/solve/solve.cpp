/*
 * Runs the search on a scene and packs the result as a report, with a walkthrough when an end
 * state was found. replay plays a script on a freshly loaded game; solve_scene does not call it.
 */
#include "solve/solve.h"

#include <filesystem>

#include "backends/headless/autoplay.h"
#include "solve/report.h"

namespace lk::solve {

std::string replay(const BehaviourRegistry& registry, const std::string& scene, const SearchOptions& options,
                   const std::string& script) {
    HeadlessGame game(registry, options.run);
    if (!game.load(scene)) return "the scene could not be loaded";
    std::vector<ScriptLine> lines;
    std::string error;
    if (!parse_script(script, lines, error)) return error;
    AutoplayResult r = Autoplay(game, options.prelude_folder).run(lines);
    return r.ok ? "" : r.message;
}

Outcome solve_scene(const BehaviourRegistry& registry, const std::string& scene, const SearchOptions& options,
                    EndCheck end_check) {
    Outcome o;
    SearchResult r = search(registry, scene, options);
    // Both are tested because a failed prelude leaves r.loaded true and only sets the error.
    if (!r.loaded || !r.error.empty()) {
        o.report = r.error + "\n";
        return o;
    }
    o.loaded = true;
    o.won = r.end >= 0;
    o.report = report_text(registry, scene, options, r);
    if (o.won) {
        std::filesystem::path p(scene);
        // "games/a/scene.json" and "games/a" both give "a"; "games/a/" has an empty filename, so
        // the name comes from its parent path.
        if (p.filename() == "scene.json") p = p.parent_path();
        std::string name = p.filename().string();
        if (name.empty()) name = p.parent_path().filename().string();
        o.script = walkthrough(r, r.end, "The game " + name, options.prelude, end_check);
    }
    return o;
}

} // namespace lk::solve
