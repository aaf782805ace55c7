/*
 * Gathers the nodes under a point into one list without repeats, each source adding behind the
 * last: the world's own pick, then the draw list from its end, then the colliders. PickCycle keeps
 * the list and place of the last click to tell a repeated click from a new one.
 */
#include "design/pick.h"

#include <algorithm>
#include <cmath>

#include "platform/components.h"
#include "platform/draw_list.h"
#include "platform/node.h"
#include "platform/world.h"

namespace lk::design {

namespace {

// A node found twice keeps its first, higher place.
void add(std::vector<Node*>& out, Node* n) {
    if (n && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
}

void colliders_at(Node& n, Vec2 p, std::vector<Node*>& out) {
    if (!n.active_in_hierarchy()) return;
    for (int i = n.child_count(); i-- > 0;) colliders_at(*n.child(i), p, out);
    auto* c = n.get<BoxCollider>();
    if (c && c->enabled() && c->contains_local(n.world_to_local(p))) out.push_back(&n);
}

} // namespace

std::vector<Node*> pick_stack(World& world, Vec2 p) {
    std::vector<Node*> out;
    add(out, world.pick(p));
    DrawList list = world.draw_list();
    for (auto it = list.items.rbegin(); it != list.items.rend(); ++it) {
        if (!it->node || it->kind == DrawItem::Particle || !(it->size.x > 0 && it->size.y > 0)) continue;
        // Tested in the picture's own space, so turning and scaling are covered; a width of 40
        // centred on 0 takes x from -20 to 20.
        Vec2 local = it->transform.inverse().apply(p);
        if (std::abs(local.x - it->center.x) <= it->size.x / 2 && std::abs(local.y - it->center.y) <= it->size.y / 2)
            add(out, const_cast<Node*>(it->node));
    }
    std::vector<Node*> hit;
    if (world.root()) colliders_at(*world.root(), p, hit); // later in the tree first
    for (Node* n : hit) add(out, n);
    return out;
}

Node* PickCycle::click(const std::vector<Node*>& stack, Vec2 screen) {
    if (stack.empty()) {
        last_.clear();
        return nullptr;
    }
    // A changed stack starts at the top again; repeated clicks on an unchanged one of 3 give 0, 1,
    // 2, 0.
    bool same = stack == last_ && std::abs(screen.x - at_.x) <= kSamePlace && std::abs(screen.y - at_.y) <= kSamePlace;
    index_ = same ? (index_ + 1) % stack.size() : 0;
    last_ = stack;
    at_ = screen;
    return stack[index_];
}

} // namespace lk::design
