#include "solve/solve.h"

#include <filesystem>

#include "solve/report.h"
#include "solve/script_writer.h"

namespace lk::solve {

Outcome solve_scene(const BehaviourRegistry& registry, const std::string& scene, const SearchOptions& options) {
    Outcome o;
    SearchResult r = search(registry, scene, options);
    if (!r.loaded || !r.error.empty()) {
        o.report = r.error + "\n";
        return o;
    }
    o.loaded = true;
    o.won = r.end >= 0;
    o.report = report_text(registry, scene, options, r);
    if (o.won) {
        std::filesystem::path p(scene);
        if (p.filename() == "scene.json") p = p.parent_path();
        std::string name = p.filename().string();
        if (name.empty()) name = p.parent_path().filename().string();
        o.script = walkthrough(r, r.end, "The game " + name);
    }
    return o;
}

} // namespace lk::solve
