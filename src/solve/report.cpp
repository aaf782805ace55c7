/*
 * Turns a search result into a readable report. The result is treated as a graph: states are nodes
 * numbered from the start at 0, and next holds the edges. figures, bottlenecks, dead_ends and
 * furthest work on that graph alone, while blockers also replays a state's script lines in a fresh
 * game to look at its node tree. report_text puts the parts together and words its claims by how
 * complete the search was.
 */
#include "solve/report.h"

#include <algorithm>
#include <set>

#include "items/hit_script.h"
#include "items/object_collect.h"
#include "platform/world.h"
#include "puzzles/number_lock.h"
#include "puzzles/piece_puzzle.h"
#include "puzzles/rot_puzzle.h"
#include "rooms/door_script.h"
#include "rooms/zoom_touch.h"
#include "solve/player.h"
#include "solve/script_writer.h"

namespace lk::solve {

namespace {

// {1, 4} becomes "1, 4"; an empty list reads "none".
std::string list(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += (s.empty() ? "" : ", ") + std::to_string(x);
    return s.empty() ? "none" : s;
}

// The measure of progress that furthest compares: the number of set flags over all six arrays of
// the save.
int flags_set(const Snapshot& s) {
    int n = 0;
    for (int a = 0; a < 6; ++a)
        for (bool f : flags(s.save, a)) n += f;
    return n;
}

// Visits inactive nodes too, so that things out of view can be reported.
template <class Fn>
void walk_all(Node& n, Fn&& fn) {
    fn(n);
    for (int i = 0; i < n.child_count(); ++i) walk_all(*n.child(i), fn);
}

// Item 0 stands for no item, so a 0 in inv_arr does not count as held.
bool holds(const SaveData& s, int item) { return s.inv_arr.contains(item) && item != 0; }

// Where the item left the inventory on the path, in words.
std::string gone_after(const SearchResult& r, int state, int item) {
    // Compares neighbouring states along the path and names the first step where the item was held
    // before and not after. An item never lost on the path gets the plain sentence at the end.
    std::vector<int> path = path_to(r, state);
    for (std::size_t i = 1; i < path.size(); ++i) {
        const auto& a = r.states[static_cast<size_t>(path[i - 1])].snap.save;
        const auto& b = r.states[static_cast<size_t>(path[i])].snap.save;
        if (holds(a, item) && !holds(b, item))
            return "after \"" + r.states[static_cast<size_t>(path[i])].label + "\" item " + std::to_string(item) +
                   " is gone";
    }
    return "item " + std::to_string(item) + " is not held";
}

// Whether a collectible still in the tree gives the item.
bool still_given(World& w, const SaveData& s, int item) {
    // Indexes obj_arr with the item unchecked, so the caller must keep it within 0 to 104. A
    // collectible that is inactive still counts as giving the item.
    bool found = false;
    walk_all(*w.root(), [&](Node& n) {
        if (n.get<Object_Collect>() && n.name() == "obj" + std::to_string(item) && !s.obj_arr[static_cast<size_t>(item)])
            found = true;
    });
    return found;
}

// The order of the tests matters: held now, then still to be collected, then collected and since
// gone, and only then given by no collectible.
std::string need_item(World& w, const SearchResult& r, int state, int item) {
    const SaveData& s = r.states[static_cast<size_t>(state)].snap.save;
    if (holds(s, item)) return "item " + std::to_string(item) + " (held)";
    // The range test stands first because still_given and obj_arr need an index from 0 to 104.
    if (item >= 0 && item < 105 && still_given(w, s, item))
        return "item " + std::to_string(item) + " (obj" + std::to_string(item) + " not collected yet)";
    if (item >= 0 && item < 105 && s.obj_arr[static_cast<size_t>(item)]) return "item " + std::to_string(item) + ": " + gone_after(r, state, item);
    return "item " + std::to_string(item) + ", which no collectible gives";
}

} // namespace

// Counts for the whole search, and for the solution's path if there is one. Without an end the
// steps, clicks and drags keep their defaults.
Figures figures(const SearchResult& r) {
    Figures f;
    f.states = r.states.size();
    f.actions = r.actions_played;
    std::set<std::string> saves;
    for (const auto& s : r.states) {
        // The place the player is looking at is blanked on a copy, so two states that differ only
        // in room or zoom view share one key and count as one save state.
        Snapshot bare = s.snap;
        bare.current_bg = bare.zoom = bare.inner = 0;
        saves.insert(bare.key());
    }
    f.save_states = saves.size();
    if (r.end < 0) return f;
    std::vector<int> path = path_to(r, r.end);
    // The path includes the start, which is no step. One step can hold many lines: a puzzle adds a
    // click for each press, so clicks may exceed steps, and waits count as neither.
    f.steps = static_cast<int>(path.size()) - 1;
    for (int s : path)
        for (const auto& l : r.states[static_cast<size_t>(s)].lines) {
            if (l.rfind("click ", 0) == 0) ++f.clicks;
            if (l.rfind("drag ", 0) == 0) ++f.drags;
        }
    return f;
}

// A state that every route passes must also lie on the one path found, so only that path's inner
// states are tested, each with a graph search of its own.
std::vector<std::string> bottlenecks(const SearchResult& r) {
    std::vector<std::string> out;
    if (r.end < 0) return out;
    const int n = static_cast<int>(r.states.size());
    // A state every path from the start to the end passes: take it out and
    // the end is out of reach.
    auto reaches_end_without = [&](int cut) {
        // A depth-first search from the start that never enters the cut state. With edges 0-1,
        // 0-2, 1-3, 2-3 and 3-4 and the end at 4, cutting 1 still leaves the way over 2, while
        // cutting 3 leaves none, so only 3 is a bottleneck.
        std::vector<char> seen(static_cast<size_t>(n), 0);
        std::vector<int> stack{0};
        seen[0] = 1;
        while (!stack.empty()) {
            int s = stack.back();
            stack.pop_back();
            if (s == r.end) return true;
            for (int t : r.states[static_cast<size_t>(s)].next)
                if (t != cut && !seen[static_cast<size_t>(t)]) seen[static_cast<size_t>(t)] = 1, stack.push_back(t);
        }
        return false;
    };
    std::vector<int> path = path_to(r, r.end);
    // Leaves out the start and the end, which every solution passes anyway.
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        if (reaches_end_without(path[i])) continue;
        const State& s = r.states[static_cast<size_t>(path[i])];
        // The milestones are those gained between the state before and this one, and are added in
        // brackets after the step's label.
        auto words = milestones(r.states[static_cast<size_t>(path[i - 1])].snap, s.snap);
        std::string said;
        for (const auto& w : words) said += (said.empty() ? "" : ", ") + w;
        out.push_back(s.label + (said.empty() ? "" : " (" + said + ")"));
    }
    return out;
}

// Works backwards: states that end the game or may still do so are marked, the mark spreads to all
// their predecessors, and what stays unmarked is a dead end.
std::vector<int> dead_ends(const SearchResult& r) {
    const int n = static_cast<int>(r.states.size());
    // The edges reversed: back[t] lists the states with a step to t.
    std::vector<std::vector<int>> back(static_cast<size_t>(n));
    for (int s = 0; s < n; ++s)
        for (int t : r.states[static_cast<size_t>(s)].next) back[static_cast<size_t>(t)].push_back(s);
    // Reaches the end, or might: a state not fully explored.
    std::vector<char> hope(static_cast<size_t>(n), 0);
    std::vector<int> stack;
    for (int s = 0; s < n; ++s) {
        const State& st = r.states[static_cast<size_t>(s)];
        // A state not expanded or set aside has unknown continuations, so it is marked too;
        // otherwise an unfinished search would report it as dead.
        if (st.snap.ended || !st.expanded || st.aside) hope[static_cast<size_t>(s)] = 1, stack.push_back(s);
    }
    while (!stack.empty()) {
        int s = stack.back();
        stack.pop_back();
        for (int p : back[static_cast<size_t>(s)])
            if (!hope[static_cast<size_t>(p)]) hope[static_cast<size_t>(p)] = 1, stack.push_back(p);
    }
    std::vector<int> out;
    for (int s = 0; s < n; ++s)
        if (!hope[static_cast<size_t>(s)]) out.push_back(s);
    // Cheapest first, as report_text describes the front one as the nearest.
    std::sort(out.begin(), out.end(), [&](int a, int b) { return r.states[static_cast<size_t>(a)].cost < r.states[static_cast<size_t>(b)].cost; });
    return out;
}

// The state with the most flags set; among equals the one with the higher cost. Starts from state
// 0, so the result is a valid index as long as there is a start.
int furthest(const SearchResult& r) {
    int best = 0;
    for (int s = 0; s < static_cast<int>(r.states.size()); ++s) {
        const State& a = r.states[static_cast<size_t>(s)];
        const State& b = r.states[static_cast<size_t>(best)];
        // Only the start may lack a parent; any other state without one has no path to report.
        if (a.parent < 0 && s != 0) continue;
        int fa = flags_set(a.snap), fb = flags_set(b.snap);
        if (fa > fb || (fa == fb && a.cost > b.cost)) best = s;
    }
    return best;
}

// The start is left out, as no action led to it.
std::vector<std::string> path_labels(const SearchResult& r, int state) {
    std::vector<std::string> out;
    for (int s : path_to(r, state))
        if (s != 0) out.push_back(r.states[static_cast<size_t>(s)].label);
    return out;
}

// Describes what the state has and what is still undone in it. The flags and items come from the
// stored snapshot, the rest from a replayed world, so if loading, the prelude or a replayed line
// fails, only the first line is returned.
std::vector<std::string> blockers(const BehaviourRegistry& registry, const std::string& scene,
                                  const SearchOptions& options, const SearchResult& r, int state) {
    std::vector<std::string> out;
    const Snapshot& snap = r.states[static_cast<size_t>(state)].snap;
    std::string has;
    for (int a = 0; a < 6; ++a) {
        std::vector<int> set;
        const auto& f = flags(snap.save, a);
        for (std::size_t i = 0; i < f.size(); ++i)
            if (f[i]) set.push_back(static_cast<int>(i));
        if (!set.empty()) has += std::string(has.empty() ? "" : "; ") + kFlagNames[a] + " " + list(set);
    }
    // The brackets around the conditional are needed because + binds tighter than ?:.
    out.push_back("it has " + (has.empty() ? std::string("no flags set") : has) + "; items held: " +
                  list(items_held(snap.save)) + "; " + where(snap));
    // The state's world again, from its path.
    HeadlessGame game(registry, options.run);
    if (!game.load(scene) || !play_prelude(game, options).empty()) return out;
    Player p(game);
    // Runs the lines of every state on the path in order, waits included, so the new game goes
    // through the same presses and pauses.
    for (int s : path_to(r, state))
        for (const auto& l : r.states[static_cast<size_t>(s)].lines)
            if (!p.run(l)) return out;
    World& w = game.world();
    const SaveData& sv = snap.save;
    // An index out of range reads as a flag not set, so numbers parsed from node names can be
    // passed in unchecked.
    auto flag = [](const SaveData::Flags& f, int k) { return k >= 0 && k < 105 && f[static_cast<size_t>(k)]; };
    walk_all(*w.root(), [&](Node& n) {
        std::string at = n.path_with_indexes();
        if (auto* h = n.get<HitScript>()) {
            // A target is done when the flag of every number in hit_arr is set; an empty hit_arr
            // is never done and gets no line.
            bool done = !h->hit_arr.empty();
            for (int k : h->hit_arr) done = done && flag(sv.hit_arr, k);
            if (!done && !h->hit_arr.empty()) {
                std::string needs;
                // A target with one number always names that item. One with several names just
                // those still open: with 3, 4 and 5 and flag 4 set, it asks for 3 and 5.
                if (h->hit_arr.size() == 1) needs = need_item(w, r, state, h->hit_arr[0]);
                else
                    for (int k : h->hit_arr)
                        if (!flag(sv.hit_arr, k)) needs += (needs.empty() ? "" : ", ") + need_item(w, r, state, k);
                out.push_back("target " + at + " is not done; it takes " + needs);
            } else if (done && h->char_scale != 0 && !snap.ended) {
                // The end comes only with the drop that completes the final target.
                std::string by;
                std::vector<int> path = path_to(r, state);
                // Looks for the first step on the path that set any one of the target's flags, to
                // name it as the cause.
                for (std::size_t i = 1; i < path.size() && by.empty(); ++i)
                    for (int k : h->hit_arr)
                        if (!flag(r.states[static_cast<size_t>(path[i - 1])].snap.save.hit_arr, k) &&
                            flag(r.states[static_cast<size_t>(path[i])].snap.save.hit_arr, k))
                            by = r.states[static_cast<size_t>(path[i])].label;
                out.push_back("the final target " + at + " can no longer end the game: its flags are set" +
                              (by.empty() ? std::string() : " (by \"" + by + "\")") + ", so no drop completes it");
            }
        }
        if (auto* z = n.get<Zoom_Touch>()) {
            int k = z->zoom_num;
            // Same rule as the hotspot's own setting: 0 means the number after "zoom" in the name,
            // so "zoom12" gives 12.
            if (k == 0 && n.name().size() > 4) k = std::atoi(n.name().c_str() + 4);
            // Ends the visit of this node only; the walk goes on, but the door and collectible
            // tests below are skipped for it.
            if (flag(sv.code_arr, k)) return;
            Node* view = w.find("zoom_container/zoom" + std::to_string(k));
            if (!view) return;
            std::string what;
            // The view may be closed at this point, so it is searched with inactive nodes
            // included. If it holds several puzzles, the last one visited is the one named.
            walk_all(*view, [&](Node& v) {
                std::string needs;
                // seen stays -1 when no clue is needed. Piece and rotation puzzles ask for one
                // only if seen_val is set, a lock with an answer always does.
                int seen = -1, item = 0;
                if (auto* pz = v.get<PiecePuzzleCore>()) seen = pz->seen_val ? k : -1, item = pz->iobj_remove;
                else if (auto* l = v.get<NumberLock>(); l && !l->answer.empty()) seen = k, item = l->iobj_remove;
                else if (auto* rp = v.get<rot_puzzle>()) seen = rp->seen_val ? k : -1, item = rp->iobj_remove;
                else return;
                if (seen >= 0 && !flag(sv.seen_arr, seen)) needs += "clue seen_arr[" + std::to_string(seen) + "]";
                if (item) needs += std::string(needs.empty() ? "" : " and ") + need_item(w, r, state, item);
                what = "zoom" + std::to_string(k) + "'s " + std::string(v.get<Behaviour>()->type_name()) +
                       " is unsolved" + (needs.empty() ? "" : "; it needs " + needs);
            });
            // A view in which no puzzle was found is mentioned only when its hotspot is out of
            // view.
            if (!what.empty()) out.push_back(what);
            else if (!n.active_in_hierarchy()) out.push_back("zoom" + std::to_string(k) + " is not in view");
        }
        if (auto* d = n.get<Door_script>()) {
            int k = d->door_val;
            // As for the zooms, a door_val of 0 takes the number from the name, after its first
            // four characters: "door3" gives 3.
            if (k == 0 && n.name().size() > 4) k = std::atoi(n.name().c_str() + 4);
            if (!flag(sv.door_arr, k))
                out.push_back("door " + at + " is closed" + (n.active_in_hierarchy() ? "" : " and not in view"));
        }
        if (n.get<Object_Collect>() && n.name().size() > 3) {
            int k = std::atoi(n.name().c_str() + 3);
            // "obj7" is number 7. An uncollected object that is in view can simply be clicked, so
            // only hidden ones are listed.
            if (!flag(sv.obj_arr, k) && !n.active_in_hierarchy()) out.push_back(at + " is not collected: it is not in view");
        }
    });
    return out;
}

// A solved search lists its bottlenecks and then its dead ends; an unsolved one shows the furthest
// state and what is open there.
std::string report_text(const BehaviourRegistry& registry, const std::string& scene, const SearchOptions& options,
                        const SearchResult& r) {
    std::string out;
    Figures f = figures(r);
    std::string explored = std::to_string(f.states) + " states (" + std::to_string(f.save_states) +
                           " distinct save states), " + std::to_string(f.actions) + " actions played" +
                           (r.first_safe ? ", choices that use nothing up taken first" : ", every choice searched");
    if (r.end >= 0) {
        out += "solved: " + std::to_string(f.steps) + " steps, " + std::to_string(f.clicks) + " clicks and " +
               std::to_string(f.drags) + " drags\n";
        out += "explored: " + explored + "\n";
        auto b = bottlenecks(r);
        // The strong wording is used only if every choice was searched; otherwise the claim is
        // limited to the solutions explored.
        out += r.every_choice ? "every solution passes (" + std::to_string(b.size()) + "):\n"
                              : "every solution explored passes (" + std::to_string(b.size()) +
                                    "; steps that only add were taken one at a time, so each of them counts):\n";
        for (const auto& s : b) out += "  " + s + "\n";
    } else {
        // Without a complete search the missing end is put down to the limits, not to the game.
        out += "unsolvable: the end page cannot be reached" +
               std::string(r.complete ? "" : " within the search's limits") + "\n";
        out += "explored: " + explored + "\n";
        int far = furthest(r);
        out += "furthest state, after " + std::to_string(r.states[static_cast<size_t>(far)].steps) + " steps:\n";
        for (const auto& l : path_labels(r, far)) out += "  " + l + "\n";
        out += "there:\n";
        for (const auto& l : blockers(registry, scene, options, r, far)) out += "  " + l + "\n";
    }
    // Dead ends are worked out only for a solvable game. Without an end the first branch below is
    // empty on purpose, and the report says nothing about them.
    auto dead = r.end >= 0 ? dead_ends(r) : std::vector<int>{};
    if (r.end < 0) {
    } else if (!dead.empty()) {
        out += "dead ends: " + std::to_string(dead.size()) + " states from which the end cannot be reached; the nearest:\n";
        for (const auto& l : path_labels(r, dead.front())) out += "  " + l + "\n";
        out += "there:\n";
        for (const auto& l : blockers(registry, scene, options, r, dead.front())) out += "  " + l + "\n";
    } else if (r.complete && r.every_choice) {
        // "None" is a claim about the whole game, so it needs both a complete search and every
        // choice followed.
        out += "dead ends: none\n";
    } else {
        out += "dead ends: none found among the choices followed\n";
    }
    if (!r.first_refusal.empty()) out += "note: " + std::to_string(r.refused_copies) + " copies refused: " + r.first_refusal + "\n";
    return out;
}

} // namespace lk::solve
