/*
 * Gathers what the scene check, the winnability check and the game plan say of a tree into lists
 * that name nodes by path, with counts of errors and warnings. findings_of() and steps_in() filter
 * those lists. current_place() is separate: it reads the running world's state to find the node of
 * the place on show.
 */
#include "design/diagnosis.h"

#include "core/global.h"
#include "core/global_state.h"
#include "plan/game_graph.h"
#include "plan/winnability.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace lk::design {

std::vector<const NodeFinding*> Diagnosis::findings_of(const std::string& path) const {
    std::vector<const NodeFinding*> out;
    for (const NodeFinding& f : findings)
        if (f.path == path) out.push_back(&f);
    return out;
}

std::vector<const StepLine*> Diagnosis::steps_in(const std::string& place) const {
    std::vector<const StepLine*> out;
    // The added slash keeps "Bg1" from matching "Bg10/Key" while "Bg1/Key" still matches. An empty
    // place takes every step.
    for (const StepLine& s : steps)
        if (s.path == place || (place.empty() ? !s.path.empty() : s.path.rfind(place + "/", 0) == 0)) out.push_back(&s);
    return out;
}

Diagnosis diagnose(const BehaviourRegistry& reg, const Node& root) {
    Diagnosis d;
    auto keep = [&d](const Finding& f) {
        d.findings.push_back({f.node ? f.node->path_with_indexes() : "", f.message, f.severity == Severity::Error});
        (f.severity == Severity::Error ? d.errors : d.warnings)++;
    };
    for (const Finding& f : check_scene(reg, root)) keep(f);
    // Without a Global on the root no plan is built, so steps stays empty.
    if (!root.behaviour("Global")) return d;
    plan::GameGraph g = plan::build_game_graph(reg, root);
    for (const Finding& f : plan::winnability(g, root)) keep(f);
    for (std::size_t i = 0; i < g.steps.size(); ++i) {
        const plan::Step& s = g.steps[i];
        if (!s.node) continue;
        std::string needs;
        for (const plan::Fact& f : s.needs) needs += (needs.empty() ? "" : ", ") + plan::describe(f);
        // A step beyond the end of the reachable list counts as not reachable.
        d.steps.push_back({s.node->path_with_indexes(), s.label, needs, i < g.reachable.size() && g.reachable[i]});
    }
    return d;
}

const Node* current_place(World& world) {
    auto* g = static_cast<Global*>(world.find_behaviour("Global"));
    if (!g) return nullptr;
    const GlobalState& s = world.state().get<GlobalState>();
    Node* canvas = g->Canvas ? g->Canvas : world.root();
    if (Node* title = canvas->find("Title"); title && title->active_in_hierarchy()) return nullptr;
    // The innermost view wins: an open inner, then a zoom, then the room. A node that is not found
    // falls through to the next.
    if (g->zoom_container) {
        if (s.inner_open)
            if (Node* n = g->zoom_container->find("inner" + std::to_string(s.current_inner_num))) return n;
        if (s.zoom)
            if (Node* n = g->zoom_container->find("zoom" + std::to_string(s.current_zoom))) return n;
    }
    return canvas->find("Bg" + std::to_string(s.current_bg));
}

} // namespace lk::design
