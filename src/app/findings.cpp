/*
 * Prints a finding as a scene error, with the node's path and its recorded line and column where
 * they exist.
 */
#include "app/findings.h"

namespace lk::cli {

void print_finding(const LoadedScene& scene, const Finding& f, const char* prefix, std::FILE* to) {
    SceneError e{scene.file, 0, 0, f.node ? f.node->path() : "", prefix + f.message};
    if (f.node) {
        // An empty path is shown as ".", which sets it apart from a finding without a node.
        if (e.node_path.empty()) e.node_path.assign(1, '.');
        if (auto it = scene.locations.find(f.node); it != scene.locations.end())
            e.line = it->second.first, e.column = it->second.second;
    }
    std::fprintf(to, "%s\n", e.format().c_str());
}

const char* severity_prefix(const Finding& f) { return f.severity == Severity::Error ? "error: " : "warning: "; }

} // namespace lk::cli
