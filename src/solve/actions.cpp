#include "solve/actions.h"

#include <cstdlib>
#include <functional>
#include <set>

#include "items/hit_script.h"
#include "items/inventory_script.h"
#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/world.h"
#include "puzzles/number_lock.h"
#include "puzzles/piece_puzzle.h"
#include "puzzles/rot_puzzle.h"
#include "solve/puzzle_moves.h"

namespace lk::solve {

namespace {

// Named buttons whose release changes nothing of the game's progress: the
// panel's scroll (a drag scrolls when it needs to), sound, sharing and links.
const std::set<std::string> kNoProgress = {"ipanel_down", "ipanel_up", "sound", "share",
                                           "Web_logo", "Android_link", "Walkthrough"};

bool parent_has(const Node& n, const char* cls) { return n.parent() && n.parent()->behaviour(cls); }

// Puzzle pieces, lock keys and the rotation puzzle's controls are played by
// the puzzle step, not clicked one by one.
bool part_of_puzzle(const Node& n) {
    if (n.parent() && n.parent()->get<PiecePuzzleCore>()) return true;
    if (parent_has(n, "NumberLock")) return true;
    if (auto* b = n.get<UIButton>())
        for (auto& c : b->on_click)
            if (c.call.rfind("rot_puzzle.", 0) == 0) return true;
    return false;
}

bool has_collider_on(const Node& n) {
    auto* c = n.get<BoxCollider>();
    return c && c->enabled();
}

void walk(Node& n, const std::function<void(Node&)>& fn) {
    if (!n.active_in_hierarchy()) return;
    fn(n);
    for (int i = 0; i < n.child_count(); ++i) walk(*n.child(i), fn);
}

HitScript* board_of(const Node& n) {
    for (const Node* a = &n; a; a = a->parent())
        if (a->name().find("board") != std::string::npos)
            if (auto* h = a->get<HitScript>()) return h;
    return nullptr;
}

int number_of(const std::string& s) {
    if (s.empty() || s.size() > 3) return -1;
    for (char c : s)
        if (c < '0' || c > '9') return -1;
    return std::atoi(s.c_str());
}

} // namespace

bool may_take(const Node& target, int item) {
    for (const auto& r : Inventory_Script::kReusable)
        for (const auto& rule : {r.first, r.second})
            if (target.name() == rule.name) return item == rule.item;
    HitScript* h = board_of(target);
    if (!h || h->hit_arr.empty()) return true; // the drop decides
    if (h->hit_arr.size() == 1) return item == h->hit_arr[0];
    if (item < h->hit_arr.front() || item > h->hit_arr.back()) return false;
    // A spot: every item of the range fills whichever spot it lands on;
    // the spot of its own number stands for the others while it is open.
    int spot = number_of(target.name());
    if (spot == item) return true;
    const Node* panel = target.parent();
    const Node* own = panel ? panel->find_child(std::to_string(item)) : nullptr;
    bool own_open = own && own->active_in_hierarchy() && own->tag() == "Finish" && own->get<BoxCollider>() &&
                    own->get<BoxCollider>()->enabled();
    return !own_open && h->Hit_Type != 2;
}

PressPoint press_point(const Node& n) {
    Vec2 p;
    if (auto* c = n.get<BoxCollider>()) p = n.local_to_world(c->offset);
    else if (auto* s = n.get<SpriteRenderer>()) p = n.local_to_world(s->unit_center());
    else p = n.position().xy();
    return {p.x, p.y};
}

bool on_top(World& world, Node& n) {
    PressPoint p = press_point(n);
    return world.pick({p.x, p.y}) == &n;
}

int item_number(const Node& n) {
    if (!n.get<Inventory_Script>()) return -1;
    const std::string& s = n.name();
    if (s.empty() || s.size() > 3) return -1;
    for (char c : s)
        if (c < '0' || c > '9') return -1;
    return std::atoi(s.c_str());
}

std::vector<Action> actions_of(World& world) {
    std::vector<Action> out;
    if (!world.root()) return out;
    std::vector<Node*> items, targets;
    walk(*world.root(), [&](Node& n) {
        int item = item_number(n);
        if (item > 0) items.push_back(&n);
        if (n.tag() == "Finish" && has_collider_on(n)) targets.push_back(&n);
        if (part_of_puzzle(n)) return;
        bool pressable = has_collider_on(n) || (n.get<UIButton>() && n.get<SpriteRenderer>());
        if (!pressable) return;
        bool acts = n.get<UIButton>() != nullptr;
        for (auto& c : n.components())
            if (c->as_behaviour()) acts = true;
        if (!acts || kNoProgress.count(n.name())) return;
        // A press on a held item starts a drag unless it is one of the items
        // with a close-up, and the drags are tried below.
        if (item == 0 || (item > 0 && Inventory_Script::inner_row_of(item) == 0)) return;
        if (!on_top(world, n)) return;
        out.push_back({Action::Kind::Click, n.path_with_indexes(), "", 0, "click " + n.path_with_indexes()});
    });
    // Each item once, though it may show in two slots.
    std::set<int> dragged;
    for (Node* i : items)
        if (!dragged.insert(item_number(*i)).second) continue;
        else for (Node* t : targets) {
            int k = item_number(*i);
            if (t == i || !may_take(*t, k)) continue;
            out.push_back({Action::Kind::Drag, i->path_with_indexes(), t->path_with_indexes(), k,
                           "drag item " + std::to_string(k) + " onto " + t->path_with_indexes()});
        }
    for (auto& p : open_puzzles(world))
        out.push_back({Action::Kind::Puzzle, p.node, "", 0, "solve " + p.name});
    return out;
}

} // namespace lk::solve
