/*
 * Lays out a game graph as a chart and writes it as Graphviz text. make_chart places steps in
 * rounds and remembers which step gave each fact first; the arrows, the critical chain and the
 * counts are all derived from that record, so the rounds must finish before anything else is
 * worked out. The per-step vectors run parallel to g.steps, and a step's index is its identity
 * down to the names s0, s1 in the output. to_dot therefore needs the same graph the chart was made
 * from.
 */
#include "plan/chart.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/node.h"

namespace lk::plan {

namespace {

// The facts a need stands for: a node revealed by several facts is shown by any of them.
std::vector<Fact> sources_of(const GameGraph& g, const Fact& need) {
    // A Shown fact is replaced by its alternatives, and a node without an entry yields an empty
    // list, which the caller has to tell apart from facts that do not hold yet.
    if (need.kind != FactKind::Shown) return {need};
    auto it = g.reveals.find(need.node);
    return it == g.reveals.end() ? std::vector<Fact>{} : it->second;
}

// The earliest level at which a fact holds, and the step giving it then.
struct Earliest {
    int level = 0;
    // -1 stands for a fact that holds without a giver: it draws no arrow and ends the walk back
    // along the chain.
    int step = -1;
};

// Run this on the raw text before adding a dot line break: the backslash of an added \n would be
// doubled and the label would show it as text.
std::string escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\';
        o += c;
    }
    return o;
}

const char* fill_of(StepKind k) {
    switch (k) {
    case StepKind::Start:
    case StepKind::End: return "#d9ead3";
    case StepKind::Collect: return "#fff2cc";
    case StepKind::Use: return "#fce5cd";
    case StepKind::Solve: return "#d9d2e9";
    case StepKind::See: return "#d0e0e3";
    case StepKind::Open:
    case StepKind::Go: return "#ffffff";
    }
    return "#ffffff";
}

} // namespace

Chart make_chart(const GameGraph& g, const Findings& findings) {
    const size_t n = g.steps.size();
    Chart c;
    // During the rounds 0 means not placed yet; what is still 0 afterwards is never reached.
    c.level.assign(n, 0);
    c.on_critical.assign(n, false);
    c.dead.assign(n, false);
    c.group.assign(n, "");

    // Levels by rounds: a step's level is fixed in the round after all it needs holds.
    std::map<Fact, Earliest> at;
    if (!g.has_title) at[Fact::room(1)] = {0, -1};
    // Picks the lowest level among the alternatives, the first one on a tie, and returns false
    // while none holds. A Shown need on a node nothing reveals returns true and leaves e at level
    // 0, step -1.
    auto earliest = [&](const Fact& need, Earliest& e) {
        bool any = false;
        for (const Fact& f : sources_of(g, need)) {
            auto it = at.find(f);
            if (it != at.end() && (!any || it->second.level < e.level)) e = it->second, any = true;
        }
        return any || (need.kind == FactKind::Shown && !g.reveals.count(need.node));
    };
    // If step A needs nothing and gives item 3, it gets level 1; step B, which needs item 3, fails
    // in round 1 and gets level 2. A round that fixes nothing adds no facts, so later rounds could
    // not differ and the loop ends.
    for (int round = 1;; ++round) {
        std::vector<size_t> fixed;
        for (size_t i = 0; i < n; ++i) {
            if (c.level[i] != 0) continue;
            bool ok = true;
            for (const Fact& need : g.steps[i].needs) {
                Earliest e;
                if (!earliest(need, e) || e.level >= round) ok = false;
            }
            if (ok) fixed.push_back(i);
        }
        if (fixed.empty()) break;
        // Facts are recorded only after the whole scan, so steps of one round cannot build on each
        // other. The first giver of a fact stays, and within a round that is the lowest index.
        for (size_t i : fixed) {
            c.level[i] = round;
            for (const Fact& f : g.steps[i].gives)
                if (!at.count(f)) at[f] = {round, static_cast<int>(i)};
        }
    }

    // Arrows from the earliest giver of each need; the critical predecessor is the latest of them.
    std::vector<int> before(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (c.level[i] == 0) continue;
        int latest = 0;
        // A set, so two needs met by the same step make one arrow.
        std::set<int> from;
        for (const Fact& need : g.steps[i].needs) {
            Earliest e;
            if (!earliest(need, e) || e.step < 0) continue;
            // A room is drawn as the box around its steps; only the way between rooms gets arrows.
            if (need.kind != FactKind::Room || g.steps[i].kind == StepKind::Go) from.insert(e.step);
            // A step's latest need sits exactly one level below it, so following `before` drops
            // one level at a time and stops at level 1, where it is -1.
            if (e.level > latest) latest = e.level, before[i] = e.step;
        }
        for (int f : from) c.arrows.emplace_back(f, static_cast<int>(i));
    }

    // The longest chain ends at the end page when it is reached, else at the latest step.
    int last = -1;
    for (size_t i = 0; i < n; ++i) {
        if (c.level[i] == 0) continue;
        bool end = g.steps[i].kind == StepKind::End;
        bool last_end = last >= 0 && g.steps[static_cast<size_t>(last)].kind == StepKind::End;
        // An end step at level 5 beats another step at level 9, whichever comes first in the list.
        // Between two of the same sort the higher level wins, and a tie keeps the lower index.
        if (last < 0 || (end && !last_end) || (end == last_end && c.level[i] > c.level[static_cast<size_t>(last)]))
            last = static_cast<int>(i);
    }
    for (int s = last; s >= 0; s = before[static_cast<size_t>(s)]) c.critical.insert(c.critical.begin(), s);
    for (int s : c.critical) c.on_critical[static_cast<size_t>(s)] = true;
    // A chain link made by a Room need got no arrow above, so it is added here to keep the drawn
    // chain unbroken.
    for (size_t k = 1; k < c.critical.size(); ++k) {
        std::pair<int, int> a{c.critical[k - 1], c.critical[k]};
        if (std::find(c.arrows.begin(), c.arrows.end(), a) == c.arrows.end()) c.arrows.push_back(a);
    }

    std::map<int, int> per_level;
    for (size_t i = 0; i < n; ++i)
        if (c.level[i] != 0) {
            ++c.steps;
            c.widest = std::max(c.widest, ++per_level[c.level[i]]);
        }
    c.longest = static_cast<int>(c.critical.size());

    std::set<const Node*> flagged;
    for (const Finding& f : findings) flagged.insert(f.node);
    // A finding names a node and not a step, so every step on that node is marked, reachable or
    // not.
    for (size_t i = 0; i < n; ++i) c.dead[i] = !g.reachable[i] || flagged.count(g.steps[i].node);

    // Groups: the room named in a step's needs, else the room of the step that opened its view.
    std::map<Fact, std::string> view_room;
    // The second pass serves steps listed before the one that opens their view. If step 0 lies in
    // zoom4 and step 1 opens zoom4 from Bg2, pass one leaves step 0 without a room but records
    // zoom4 under Bg2, and pass two puts step 0 there.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) {
            const Step& s = g.steps[i];
            if (s.kind == StepKind::Start || s.kind == StepKind::End) continue;
            std::string room;
            for (const Fact& f : s.needs) {
                // A room named directly overrides one found through a view, whatever the order of
                // the needs.
                if (f.kind == FactKind::Room) room = describe(f);
                else if (room.empty() && view_room.count(f)) room = view_room[f];
            }
            if (room.empty() && s.kind == StepKind::Open && !s.at_node) room = "inventory";
            c.group[i] = room;
            // The first opener with a known room decides where a view belongs; later openers do
            // not move it.
            for (const Fact& f : s.gives)
                if ((f.kind == FactKind::Zoom || f.kind == FactKind::Inner) && !room.empty() && !view_room.count(f))
                    view_room[f] = room;
        }
    return c;
}

std::string to_dot(const GameGraph& g, const Chart& c, const std::string& title) {
    std::string o = "digraph game {\n";
    o += "  graph [rankdir=TB, fontname=\"Helvetica\", labelloc=t, label=\"" + escape(title) + "\\n" +
         escape(figures_line(c)) + "\"];\n";
    o += "  node [shape=box, style=\"rounded,filled\", fontname=\"Helvetica\", fontsize=11];\n";
    o += "  edge [color=\"#666666\"];\n";
    std::map<std::string, std::vector<size_t>> groups;
    for (size_t i = 0; i < g.steps.size(); ++i) groups[c.group[i]].push_back(i);
    // Graphviz draws a subgraph as a box only when its name starts with "cluster". The number
    // keeps the names unique and free of characters from the room's name.
    int cluster = 0;
    for (auto& [name, members] : groups) {
        const bool boxed = !name.empty();
        if (boxed)
            o += "  subgraph cluster_" + std::to_string(cluster++) + " {\n    label=\"" + escape(name) +
                 "\"; style=\"rounded\"; color=\"#999999\";\n";
        for (size_t i : members) {
            const Step& s = g.steps[i];
            std::string label = escape(s.label);
            if (s.node && s.at_node) label += "\\n" + escape(s.node->path());
            o += std::string(boxed ? "    " : "  ") + "s" + std::to_string(i) + " [label=\"" + label + "\", fillcolor=\"" +
                 (c.dead[i] ? "#f4cccc" : fill_of(s.kind)) + "\"";
            if (c.dead[i]) o += ", color=\"#cc0000\", fontcolor=\"#990000\"";
            if (c.on_critical[i]) o += ", penwidth=2.5";
            o += "];\n";
        }
        if (boxed) o += "  }\n";
    }
    for (auto [from, to] : c.arrows) {
        // Both ends being on the chain is enough, so beside 0 -> 2 -> 5 an arrow 0 -> 5 is drawn
        // bold too.
        bool critical = c.on_critical[static_cast<size_t>(from)] && c.on_critical[static_cast<size_t>(to)];
        o += "  s" + std::to_string(from) + " -> s" + std::to_string(to);
        if (critical) o += " [color=\"#1f5fbf\", penwidth=2.5]";
        o += ";\n";
    }
    return o + "}\n";
}

std::string figures_line(const Chart& c) {
    return std::to_string(c.steps) + " steps, longest chain " + std::to_string(c.longest) + ", widest point " +
           std::to_string(c.widest);
}

} // namespace lk::plan
