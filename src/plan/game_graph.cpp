/*
 * Builds the game graph from a scene tree and works out which steps a player can take. Behaviours
 * and scene plans first declare steps, reveals and notes; then each placed step gains the needs
 * that follow from its position in the tree, and reachability is computed last. That order
 * matters, since places depend on the full reveals map and reach on the full needs. reach only
 * ever adds facts, so the order of the steps does not change its result.
 */
#include "plan/game_graph.h"

#include <algorithm>

#include "core/game_numbers.h"
#include "core/global.h"
#include "platform/node.h"

namespace lk::plan {

namespace {

// The number after `prefix` when the whole name is prefix + digits.
bool numbered(const std::string& name, std::string_view prefix, int& n) {
    // "Bg12" with prefix "Bg" gives 12; "Bg" alone fails on length, and "Bg2b" or "Bg-1" on the
    // digit test.
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }) &&
           parse_game_int(std::string_view(name).substr(prefix.size()), n);
}

void add_need(Step& s, const Fact& f) {
    if (std::find(s.needs.begin(), s.needs.end(), f) == s.needs.end()) s.needs.push_back(f);
}

// What must hold for the player to see `node`: the room or view it lies in,
// and each node on the way up that stays hidden until something reveals it.
void add_place(Step& s, const Node* node, const Node* canvas, const Node* views, const GameGraph& g) {
    // The walk starts at the node itself, so its own reveal counts as well as those of its
    // ancestors. Only direct children of canvas and views name a place: a deeper node called Bg3
    // adds no room.
    for (const Node* a = node; a; a = a->parent()) {
        if (g.reveals.count(a)) add_need(s, Fact::shown(a));
        const Node* parent = a->parent();
        int n = 0;
        if (parent == canvas && numbered(a->name(), "Bg", n)) add_need(s, Fact::room(n));
        if (parent == views && numbered(a->name(), "zoom", n)) add_need(s, Fact::zoom(n));
        if (parent == views && numbered(a->name(), "inner", n)) add_need(s, Fact::inner(n));
    }
}

void declare(const BehaviourRegistry& reg, const Node& n, Builder& out) {
    // A node's components come before its children, so step indexes follow the tree from the top
    // down.
    for (auto& c : n.components()) {
        const Behaviour* b = c->as_behaviour();
        const BehaviourClass* cls = b ? reg.find(b->type_name()) : nullptr;
        if (cls && cls->plan) cls->plan(*b, out);
    }
    for (int i = 0; i < n.child_count(); ++i) declare(reg, *n.child(i), out);
}

} // namespace

bool GameGraph::holds(const Fact& f, const std::set<Fact>& given, const std::map<const Node*, std::vector<Fact>>& reveals) {
    // Shown facts are not looked up in `given`; they are judged by the facts that reveal the node,
    // one of which is enough. A node without an entry is visible from the outset.
    if (f.kind != FactKind::Shown) return given.count(f) > 0;
    auto it = reveals.find(f.node);
    if (it == reveals.end()) return true;
    return std::any_of(it->second.begin(), it->second.end(), [&](const Fact& w) { return given.count(w) > 0; });
}

// Lists givers whether or not a player can reach them; an exact match is needed, so a Shown fact
// is not resolved to its reveals here.
std::vector<int> GameGraph::givers(const Fact& f) const {
    std::vector<int> out;
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& gives = steps[i].gives;
        if (std::find(gives.begin(), gives.end(), f) != gives.end()) out.push_back(static_cast<int>(i));
    }
    return out;
}

std::set<Fact> reach(const GameGraph& g, int skipped, std::vector<bool>* reached) {
    std::set<Fact> given;
    // Without a title the first room is where the game would start.
    if (!g.has_title) given.insert(Fact::room(1));
    std::vector<bool> done(g.steps.size(), false);
    // Repeats until a full pass takes no step. With B needing item 3 listed before A giving it,
    // pass one takes A, pass two takes B and pass three ends the loop.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < g.steps.size(); ++i) {
            // The skipped step is never taken, so its facts count only if another step gives them
            // too; -1 matches no index.
            if (done[i] || static_cast<int>(i) == skipped) continue;
            const Step& s = g.steps[i];
            if (!std::all_of(s.needs.begin(), s.needs.end(), [&](const Fact& f) { return GameGraph::holds(f, given, g.reveals); }))
                continue;
            done[i] = changed = true;
            given.insert(s.gives.begin(), s.gives.end());
        }
    }
    if (reached) *reached = std::move(done);
    return given;
}

GameGraph build_game_graph(const BehaviourRegistry& reg, const Node& root) {
    Builder b;
    declare(reg, root, b);
    for (auto& fn : reg.scene_plans()) fn(root, b);

    GameGraph g;
    g.steps = std::move(b.steps);
    g.notes = std::move(b.notes);
    // Several reveals of one node gather in one list as alternatives.
    for (auto& r : b.reveals) g.reveals[r.node].push_back(r.when);
    const Global* global = root.get<Global>();
    const Node* canvas = global && global->Canvas ? global->Canvas : &root;
    const Node* views = global ? global->zoom_container : nullptr;
    for (Step& s : g.steps) {
        if (s.kind == StepKind::Start) g.has_title = true;
        if (s.at_node && s.node) add_place(s, s.node, canvas, views, g);
    }
    // Must follow the loop, which sets has_title and adds the places that reach reads.
    g.available = reach(g, -1, &g.reachable);
    return g;
}

// The chart also uses the Room text as the group name and box label, so changing it changes the
// drawing.
std::string describe(const Fact& f) {
    const std::string n = std::to_string(f.n);
    switch (f.kind) {
    case FactKind::Room: return "Bg" + n;
    case FactKind::Zoom: return "zoom" + n + " open";
    case FactKind::Inner: return "inner" + n + " open";
    case FactKind::Item: return "item " + n;
    case FactKind::Seen: return "the clue of zoom" + n + " (seen_arr[" + n + "])";
    case FactKind::Hit: return "hit_arr[" + n + "]";
    case FactKind::Code: return "zoom" + n + " solved";
    case FactKind::Door: return "door " + n + " open";
    case FactKind::Done: return f.node ? f.node->path() + " done" : "a target done";
    case FactKind::End: return "the end sequence";
    case FactKind::Shown: return f.node ? f.node->path() + " shown" : "a node shown";
    case FactKind::RootZoomTouch: return "its zoom view is solved with the root's Zoom_Touch naming a hotspot";
    }
    return "?";
}

} // namespace lk::plan
