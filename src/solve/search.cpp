#include "solve/search.h"

#include <algorithm>
#include <queue>
#include <unordered_map>
#include <unordered_set>

#include <functional>
#include <set>

#include "backends/headless/autoplay.h"
#include "items/object_collect.h"
#include "platform/world.h"
#include "puzzles/number_lock.h"
#include "puzzles/piece_puzzle.h"
#include "puzzles/rot_puzzle.h"
#include "rooms/door_script.h"
#include "solve/actions.h"
#include "solve/player.h"

namespace lk::solve {

namespace {

// The log serves no later state; left out, each copy of the world stays small.
void trim(HeadlessGame& g) { g.world().log().clear(); }

// What is open, without the progress.
std::string view_key(const Snapshot& s) {
    return std::to_string(s.current_bg) + "/" + std::to_string(s.zoom) + "/" + std::to_string(s.inner) +
           (s.title ? "t" : "") + (s.ended ? "e" : "");
}

bool same_progress(const Snapshot& a, const Snapshot& b) { return a.save == b.save && a.ended == b.ended; }

// Items that a step other than a drop uses up when held: a collect, a door,
// a puzzle or a lock with `iobj_remove`. Gaining one is a choice, since
// taking it before that step loses it there.
std::set<int> used_up_by_steps(World& w) {
    std::set<int> out;
    std::function<void(Node&)> walk = [&](Node& n) {
        if (auto* c = n.get<Object_Collect>(); c && c->iobj_remove) out.insert(c->iobj_remove);
        if (auto* d = n.get<Door_script>(); d && d->iobj_remove) out.insert(d->iobj_remove);
        if (auto* p = n.get<PiecePuzzleCore>(); p && p->iobj_remove) out.insert(p->iobj_remove);
        if (auto* l = n.get<NumberLock>(); l && l->iobj_remove) out.insert(l->iobj_remove);
        if (auto* r = n.get<rot_puzzle>(); r && r->iobj_remove) out.insert(r->iobj_remove);
        for (int i = 0; i < n.child_count(); ++i) walk(*n.child(i));
    };
    if (w.root()) walk(*w.root());
    return out;
}

// Sets flags or gains items, clears and loses nothing.
bool only_adds(const Snapshot& from, const Snapshot& to) {
    for (int a = 0; a < 6; ++a) {
        const auto& f = flags(from.save, a);
        const auto& t = flags(to.save, a);
        for (std::size_t i = 0; i < f.size(); ++i)
            if (f[i] && !t[i]) return false;
    }
    std::vector<int> had = items_held(from.save), has = items_held(to.save);
    for (int item : had) {
        auto it = std::find(has.begin(), has.end(), item);
        if (it == has.end()) return false;
        has.erase(it);
    }
    return true;
}

struct Successor {
    std::unique_ptr<HeadlessGame> game;
    Snapshot snap;
    std::vector<std::string> lines;
    std::string label;
};

struct View {
    std::unique_ptr<HeadlessGame> game;
    std::vector<std::string> lines; // the clicks that opened it, from the state
};

class Search {
public:
    Search(const SearchOptions& o, SearchResult& r, std::set<int> risky) : o_(o), r_(r), risky_(std::move(risky)) {}

    // Only adds, and gains no item that a later step could use up.
    bool safe(const Snapshot& from, const Snapshot& to) const {
        if (to.ended || !only_adds(from, to)) return false;
        std::vector<int> had = items_held(from.save);
        for (int k : items_held(to.save))
            if (risky_.count(k) && std::count(had.begin(), had.end(), k) == 0) return false;
        return true;
    }

    // The steps out of a state: the actions of every view its clicks open,
    // nearest first; with first_safe, the first step that only adds.
    std::vector<Successor> expand(HeadlessGame& game, const Snapshot& here) {
        std::vector<Successor> out;
        std::unordered_set<std::string> views_seen{view_key(here)};
        std::vector<View> views;
        views.push_back({nullptr, {}});
        std::vector<int> depth{0};
        for (std::size_t v = 0; v < views.size(); ++v) {
            HeadlessGame& from = views[v].game ? *views[v].game : game;
            for (const Action& a : actions_of(from.world())) {
                std::string why;
                auto copy = from.copy(&why);
                if (!copy) {
                    if (r_.first_refusal.empty()) r_.first_refusal = why;
                    ++r_.refused_copies;
                    break;
                }
                ++r_.actions_played;
                Player p(*copy, &memo_);
                if (!play(p, a)) continue;
                trim(*copy);
                Snapshot snap = snapshot(copy->world());
                std::vector<std::string> lines = views[v].lines;
                lines.insert(lines.end(), p.lines().begin(), p.lines().end());
                if (same_progress(here, snap)) {
                    if (depth[v] + 1 <= o_.view_depth && views_seen.insert(view_key(snap)).second) {
                        views.push_back({std::move(copy), std::move(lines)});
                        depth.push_back(depth[v] + 1);
                    }
                    continue;
                }
                bool is_safe = safe(here, snap);
                out.push_back({std::move(copy), std::move(snap), std::move(lines), a.label});
                if (o_.first_safe && is_safe) {
                    r_.every_choice = false;
                    std::vector<Successor> one;
                    one.push_back(std::move(out.back()));
                    return one;
                }
            }
        }
        return out;
    }

private:
    const SearchOptions& o_;
    SearchResult& r_;
    PuzzleMemo memo_;
    std::set<int> risky_;
};

} // namespace

std::string play_prelude(HeadlessGame& game, const SearchOptions& options) {
    if (options.prelude.empty()) return "";
    std::vector<ScriptLine> lines;
    std::string error;
    if (!parse_script(options.prelude, lines, error)) return "the prelude: " + error;
    AutoplayResult played = Autoplay(game, options.prelude_folder).run(lines);
    return played.ok ? "" : "the prelude fails: " + played.message;
}

int action_count(const std::vector<std::string>& lines) {
    int n = 0;
    for (const auto& l : lines)
        if (l.rfind("click ", 0) == 0 || l.rfind("drag ", 0) == 0) ++n;
    return n;
}

SearchResult search(const BehaviourRegistry& registry, const std::string& scene, const SearchOptions& options) {
    SearchResult r;
    r.first_safe = options.first_safe;
    HeadlessOptions run = options.run;
    run.memory_saves = true; // thousands of short-lived games; none outlives the search
    auto start = std::make_unique<HeadlessGame>(registry, run);
    std::vector<SceneError> errors;
    if (!start->load(scene, &errors)) {
        if (errors.empty()) r.error = "the scene could not be loaded";
        for (const auto& e : errors) r.error += (r.error.empty() ? "" : "\n") + e.format();
        return r;
    }
    r.loaded = true;
    if (std::string failed = play_prelude(*start, options); !failed.empty()) {
        r.error = failed;
        return r;
    }
    Player first(*start);
    if (!first.settle()) {
        r.error = "the game never comes to rest after it starts: " + first.failure();
        return r;
    }
    trim(*start);
    std::unordered_map<std::string, int> index;
    State s0;
    s0.snap = snapshot(start->world());
    s0.lines = first.lines();
    s0.game = std::move(start);
    index.emplace(s0.snap.key(), 0);
    r.states.push_back(std::move(s0));

    using Entry = std::pair<int, int>; // cost, state
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    queue.push({0, 0});
    Search s(options, r, used_up_by_steps(r.states[0].game->world()));
    bool gave_up = false;
    std::size_t held = 1; // worlds kept for states not yet expanded and choices put aside
    // Alternatives put aside by the greedy order, cheapest state first.
    std::vector<std::pair<int, std::vector<Successor>>> aside;
    auto take = [&](int at, int cost, std::vector<Successor>& next) {
        for (Successor& n : next) {
            int c = cost + action_count(n.lines);
            std::string key = n.snap.key();
            auto found = index.find(key);
            const bool fresh = found == index.end();
            int to;
            if (fresh) {
                if (r.states.size() >= options.max_states) {
                    gave_up = true;
                    continue;
                }
                to = static_cast<int>(r.states.size());
                index.emplace(std::move(key), to);
                r.states.emplace_back();
                r.states.back().snap = std::move(n.snap);
            } else {
                to = found->second;
            }
            State& t = r.states[static_cast<size_t>(to)];
            State& from = r.states[static_cast<size_t>(at)];
            if (std::find(from.next.begin(), from.next.end(), to) == from.next.end()) from.next.push_back(to);
            if (!t.expanded && (fresh || c < t.cost)) {
                if (!t.game) {
                    if (held >= options.max_worlds) {
                        gave_up = true;
                        continue;
                    }
                    ++held;
                }
                t.cost = c;
                t.parent = at;
                t.steps = from.steps + 1;
                t.label = std::move(n.label);
                t.lines = std::move(n.lines);
                t.game = std::move(n.game);
                queue.push({c, to});
            }
        }
    };
    // Once the end is found, the choices put aside are still followed for a
    // while: that is where the dead ends are.
    const std::size_t kAfterEnd = 200; // actions
    std::size_t budget = 0;
    // When the preferred way runs out short of the end, the choices put aside
    // can be many more ways: they are followed only so far.
    std::size_t unsolved_budget = 0;
    while (!queue.empty() || (!aside.empty() && (r.end < 0 || r.actions_played < budget))) {
        if (r.end >= 0 && budget == 0) budget = r.actions_played + kAfterEnd;
        if (queue.empty() && r.end < 0 && unsolved_budget == 0) unsolved_budget = r.actions_played + options.aside_actions;
        if (unsolved_budget != 0 && r.end < 0 && r.actions_played >= unsolved_budget) {
            gave_up = true;
            break;
        }
        if (queue.empty()) {
            // The preferred way ran out: open the choices put aside, nearest the start first.
            auto best = std::min_element(aside.begin(), aside.end(), [&](const auto& a, const auto& b) {
                return r.states[static_cast<size_t>(a.first)].cost < r.states[static_cast<size_t>(b.first)].cost;
            });
            int at = best->first;
            std::vector<Successor> next = std::move(best->second);
            aside.erase(best);
            held -= next.size();
            r.states[static_cast<size_t>(at)].aside = false;
            take(at, r.states[static_cast<size_t>(at)].cost, next);
            continue;
        }
        auto [cost, at] = queue.top();
        queue.pop();
        State& st = r.states[static_cast<size_t>(at)];
        if (st.expanded || cost != st.cost) continue;
        st.expanded = true;
        if (st.snap.ended) {
            if (st.game) st.game.reset(), --held;
            if (r.end < 0) r.end = at;
            continue; // the end page is the last state
        }
        std::unique_ptr<HeadlessGame> game = std::move(st.game);
        if (game) --held;
        Snapshot here = st.snap;
        std::vector<Successor> next = s.expand(*game, here);
        if (options.first_safe && next.size() > 1) {
            // Only choices that use something up are left: follow the first,
            // keep the others for when it leads nowhere.
            std::vector<Successor> rest;
            for (std::size_t i = 1; i < next.size(); ++i) rest.push_back(std::move(next[i]));
            next.resize(1);
            held += rest.size();
            r.states[static_cast<size_t>(at)].aside = true;
            aside.emplace_back(at, std::move(rest));
        }
        take(at, cost, next);
    }
    r.complete = !gave_up && r.refused_copies == 0 && aside.empty();
    for (auto& st : r.states) st.game.reset();
    return r;
}

std::vector<int> path_to(const SearchResult& r, int to) {
    std::vector<int> out;
    for (int s = to; s >= 0; s = r.states[static_cast<size_t>(s)].parent) out.insert(out.begin(), s);
    return out;
}

} // namespace lk::solve
