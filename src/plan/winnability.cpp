/*
 * Lists what can keep a player from winning, as findings tied to nodes. It reads a finished graph
 * and divides the ground so that a problem is told in one place: facts without any giver first,
 * then puzzles whose givers exist but are out of reach, with rooms and the end page handled apart.
 * The search for dead ends goes further and runs reach again with single steps left out, to learn
 * what a bad order of play would cost. The findings stand in the order the reports run.
 */
#include "plan/winnability.h"

#include <algorithm>

#include "core/game_numbers.h"
#include "core/global.h"
#include "platform/node.h"

namespace lk::plan {

namespace {

// A step need not belong to a node, so messages fall back to the scene as a whole.
std::string where(const Step& s) { return s.node ? s.node->path() : std::string("the scene"); }

// Stricter than being out of reach: a fact whose giver the player cannot get to still has a giver
// and returns false. A hidden node counts only when every one of its alternatives lacks a giver.
bool never_given(const GameGraph& g, const Fact& f) {
    if (f.kind != FactKind::Shown) return g.givers(f).empty();
    auto it = g.reveals.find(f.node);
    if (it == g.reveals.end()) return false;
    return std::all_of(it->second.begin(), it->second.end(), [&](const Fact& w) { return g.givers(w).empty(); });
}

// Why nothing gives `f`, in the designer's words.
std::string missing(const GameGraph& g, const Fact& f) {
    const std::string n = std::to_string(f.n);
    switch (f.kind) {
    case FactKind::Item: return "needs item " + n + ", which no collectible gives";
    case FactKind::Seen:
        return "needs the clue of zoom" + n + " (seen_arr[" + n +
               "]), which nothing marks seen: no room lists it in seen_true, and no hotspot, door, target, inner view or "
               "solve reveals it";
    case FactKind::Zoom: return "lies in zoom" + n + ", which no hotspot \"zoom" + n + "\" in a room opens";
    case FactKind::Inner: return "lies in inner" + n + ", which no item opens";
    case FactKind::Shown: {
        std::string whens;
        // at() throws for a node without an entry, so call this only after never_given has
        // returned true, which for a Shown fact proves the entry exists. Two alternatives read as
        // "item 3 or door 2 open".
        for (const Fact& w : g.reveals.at(f.node)) whens += (whens.empty() ? "" : " or ") + describe(w);
        return "stays hidden: " + f.node->path() + " shows only once " + whens + ", which never happens";
    }
    default: return "needs " + describe(f) + ", which nothing gives";
    }
}

// Needs of a step that nothing can give, once each per node and fact.
void report_missing(const GameGraph& g, Findings& out) {
    // Two steps on one node that both lack item 7 give one finding, while a step on another node
    // lacking it gets its own.
    std::set<std::pair<const Node*, Fact>> said;
    // An optional step is given an empty list of needs, so what it lacks is not reported.
    for (const Step& s : g.steps)
        for (const Fact& f : s.optional ? std::vector<Fact>{} : s.needs) {
            // Rooms and the end have findings of their own.
            if (f.kind == FactKind::Room || f.kind == FactKind::End || !never_given(g, f)) continue;
            if (said.insert({s.node, f}).second) out.push_back({s.node, missing(g, f)});
        }
}

// A puzzle whose view or clue comes only from steps out of reach.
void report_gates(const GameGraph& g, Findings& out) {
    for (size_t i = 0; i < g.steps.size(); ++i) {
        const Step& s = g.steps[i];
        if (s.kind != StepKind::Solve || g.reachable[i]) continue;
        for (const Fact& f : s.needs) {
            // Facts nobody gives are already in report_missing's findings. What passes this test
            // has at least one giver and none the player reaches, so the list built below is not
            // empty.
            if ((f.kind != FactKind::Seen && f.kind != FactKind::Zoom) || g.available.count(f) || never_given(g, f)) continue;
            std::string from;
            for (int k : g.givers(f)) from += (from.empty() ? "" : ", ") + where(g.steps[static_cast<size_t>(k)]);
            out.push_back({s.node, "can never be solved: " + describe(f) + " comes only from " + from +
                                       ", which the player can never reach"});
        }
    }
}

void report_rooms(const GameGraph& g, const Node& root, Findings& out) {
    const Global* global = root.get<Global>();
    // The same fallback as in build_game_graph, so both take the same nodes for rooms.
    const Node* canvas = global && global->Canvas ? global->Canvas : &root;
    for (int i = 0; i < canvas->child_count(); ++i) {
        const Node* room = canvas->child(i);
        const std::string& name = room->name();
        int n = 0;
        if (name.size() < 3 || name.compare(0, 2, "Bg") != 0 || !parse_game_int(std::string_view(name).substr(2), n)) continue;
        // In a scene without a title, reach puts room 1 among the available facts itself, so Bg1
        // is not reported there.
        if (!g.available.count(Fact::room(n)))
            out.push_back({room, "no arrow or door leads to this room, so the player never sees it", Severity::Warning});
    }
}

// An item used up by one step while a step the end still needs wants it: a
// player who takes the first step holding the item, before the second, is
// stuck for good. Every step happens once, so one that must come before the
// item is collected can never use it up.
void report_dead_ends(const GameGraph& g, Findings& out) {
    // Step indexes by item number. Steps out of reach are left out, since they can neither use up
    // an item nor supply one.
    std::map<int, std::vector<int>> users, needers, sources;
    for (size_t i = 0; i < g.steps.size(); ++i) {
        if (!g.reachable[i]) continue;
        const Step& s = g.steps[i];
        for (int k : s.uses_up) users[k].push_back(static_cast<int>(i));
        for (const Fact& f : s.needs)
            if (f.kind == FactKind::Item) needers[f.n].push_back(static_cast<int>(i));
        for (const Fact& f : s.gives)
            if (f.kind == FactKind::Item) sources[f.n].push_back(static_cast<int>(i));
    }
    for (auto& [k, using_up] : users) {
        // With a second source the player could collect the item again, so only items with exactly
        // one are examined. For an item without a source the lookup adds an empty list, which
        // fails the test as well.
        if (sources[k].size() != 1 || !needers.count(k)) continue;
        const int source_index = sources[k].front();
        const Step& source = g.steps[static_cast<size_t>(source_index)];
        // b is a step that needs the item; if the end is still reached without it, losing the item
        // does no lasting harm.
        for (int b : needers[k]) {
            // Only a use the end depends on strands the player.
            if (reach(g, b).count(Fact::end())) continue;
            std::vector<bool> without_b;
            reach(g, b, &without_b);
            // Say step 0 gives item 5, step 1 uses it up, and step 2 needs it and gives the end.
            // Without step 2 the end is lost but step 1 can still be taken, and without step 1 the
            // item can still be collected, so step 1 is reported.
            for (int a : using_up) {
                // A step that is itself the needed use strands nobody, and one that depends on b
                // cannot come before it.
                if (a == b || !without_b[static_cast<size_t>(a)]) continue;
                std::vector<bool> without_a;
                reach(g, a, &without_a);
                if (!without_a[static_cast<size_t>(source_index)]) continue;
                const Step& sa = g.steps[static_cast<size_t>(a)];
                out.push_back({sa.node,
                               "uses up item " + std::to_string(k) + ", which " + where(g.steps[static_cast<size_t>(b)]) +
                                   " still needs on the way to the end; item " + std::to_string(k) + " comes only from " +
                                   where(source) + ", so a player who comes here first is stuck",
                               Severity::Warning});
            }
        }
    }
}

void report_end(const GameGraph& g, const Node& root, Findings& out) {
    std::vector<int> finals = g.givers(Fact::end());
    if (finals.empty()) {
        out.push_back({&root, "no target ends the game: give the final HitScript a char_scale other than 0"});
        return;
    }
    // One final target within reach is enough, even if others are not.
    if (g.available.count(Fact::end())) return;
    for (int f : finals) {
        const Step& s = g.steps[static_cast<size_t>(f)];
        // Gathers only the needs that still fail with everything reachable done. There is at least
        // one, because reach would otherwise have taken this step.
        std::string blocked;
        for (const Fact& need : s.needs)
            if (!GameGraph::holds(need, g.available, g.reveals)) blocked += (blocked.empty() ? "" : ", ") + describe(need);
        out.push_back({s.node, "the end page can never be reached: this final target waits for " + blocked});
    }
}

} // namespace

// Pass the root the graph was built from. Findings keep pointers to nodes, so the tree must
// outlive them.
Findings winnability(const GameGraph& g, const Node& root) {
    Findings out;
    if (!g.has_title)
        out.push_back({&root, "the scene has no title screen (a node with the Title behaviour, shown at start as \"Title\"), so "
                              "the game opens on an empty window"});
    report_missing(g, out);
    report_gates(g, out);
    // Notes come from the behaviours and scene plans themselves; their error flag decides the
    // severity.
    for (const Note& n : g.notes) out.push_back({n.node, n.message, n.error ? Severity::Error : Severity::Warning});
    report_rooms(g, root, out);
    report_dead_ends(g, out);
    report_end(g, root, out);
    return out;
}

} // namespace lk::plan
