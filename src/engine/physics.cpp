// Point queries and trigger contacts over the box colliders of active nodes.
#include <algorithm>
#include <array>

#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/world.h"

namespace lk {

namespace {

// A collider takes part only while it is enabled, its node is active up the hierarchy, and neither
// is marked for destruction. Both collider_at and update_contacts filter through this, so a
// collider waiting to be destroyed stops being hit even while it is still in the lists.
bool collider_live(const BoxCollider* c) {
    return c->enabled() && !c->marked_for_destroy() && c->node()->active_in_hierarchy() &&
           !c->node()->marked_for_destroy();
}

// The point is in the node's local space, and all four edges count as inside.
bool sprite_contains(const SpriteRenderer& s, Vec2 local) {
    Vec2 u = s.unit_size(), ctr = s.unit_center();
    return local.x >= ctr.x - u.x / 2 && local.x <= ctr.x + u.x / 2 && local.y >= ctr.y - u.y / 2 &&
           local.y <= ctr.y + u.y / 2;
}

std::array<Vec2, 4> world_corners(const BoxCollider& c) {
    const Affine& m = c.node()->world_matrix();
    Vec2 h{c.size.x / 2, c.size.y / 2};
    // The corners go round the box in order, so neighbours in the array share an edge.
    // quads_overlap depends on this when it takes edges from consecutive corners.
    return {m.apply({c.offset.x - h.x, c.offset.y - h.y}), m.apply({c.offset.x + h.x, c.offset.y - h.y}),
            m.apply({c.offset.x + h.x, c.offset.y + h.y}), m.apply({c.offset.x - h.x, c.offset.y + h.y})};
}

// Separating axis test for two convex quads.
bool quads_overlap(const std::array<Vec2, 4>& p, const std::array<Vec2, 4>& q) {
    // If two convex shapes are apart, a normal of one of their edges separates them, so the edges
    // of both quads are enough to test.
    for (const auto* poly : {&p, &q}) {
        for (int i = 0; i < 4; ++i) {
            Vec2 e = (*poly)[(i + 1) % 4] - (*poly)[i];
            // The axis is not normalised: both projections are stretched by the same length, so
            // comparing them still holds. A zero-length edge gives a zero axis, on which
            // everything projects to 0 and nothing is separated.
            Vec2 axis{-e.y, e.x};
            float pmin = 1e30f, pmax = -1e30f, qmin = 1e30f, qmax = -1e30f;
            for (auto& v : p) { float d = v.x * axis.x + v.y * axis.y; pmin = std::min(pmin, d); pmax = std::max(pmax, d); }
            for (auto& v : q) { float d = v.x * axis.x + v.y * axis.y; qmin = std::min(qmin, d); qmax = std::max(qmax, d); }
            // The comparison is strict, so boxes that merely touch overlap: spans 0..1 and 1..2
            // give 1 < 1, which is false.
            if (pmax < qmin || qmax < pmin) return false;
        }
    }
    return true;
}

} // namespace

// The first component found in this sequence decides, so on a node with both a sprite and a text
// the sprite's order wins. A node with none of them has order 0.
int World::draw_order_of(const Node& n) const {
    if (auto* s = n.get<SpriteRenderer>()) return s->order();
    if (auto* t = n.get<UIText>()) return t->order();
    if (auto* r = n.get<RawImage>()) return r->order();
    if (auto* i = n.get<UIImage>()) return i->order();
    return 0;
}

BoxCollider* World::collider_at(Vec2 p) {
    // Comes before colliders_ is read here; pick also depends on this call before it walks nodes_.
    rebuild_caches();
    BoxCollider* best = nullptr;
    int best_order = 0;
    for (BoxCollider* c : colliders_) {
        if (!collider_live(c)) continue;
        const Node* n = c->node();
        // A node scaled to nothing covers no point (its inverse maps all to the origin).
        if (!c->contains_local(n->world_to_local(p))) continue;
        int order = draw_order_of(*n);
        // The highest draw order wins, and equal orders go to the larger tree_index. With orders
        // 2, 5 and 5, the later of the two fives in the tree is returned.
        if (!best || order > best_order || (order == best_order && n->tree_index > best->node()->tree_index)) {
            best = c;
            best_order = order;
        }
    }
    return best;
}

// Starts from the winner of collider_at and lets sprite-only buttons compete with it under the
// same order and tree_index rule, so both kinds of target are ranked together.
Node* World::pick(Vec2 p) {
    BoxCollider* c = collider_at(p);
    Node* best = c ? c->node() : nullptr;
    int best_order = best ? draw_order_of(*best) : 0;
    // Buttons without a collider are hit on their sprite.
    for (Node* n : nodes_) {
        // Nodes with a BoxCollider were judged by collider_at already and get no second chance on
        // their sprite.
        if (!n->active_in_hierarchy() || n->get<BoxCollider>()) continue;
        auto* button = n->get<UIButton>();
        auto* sprite = n->get<SpriteRenderer>();
        if (!button || !sprite || !sprite_contains(*sprite, n->world_to_local(p))) continue;
        int order = draw_order_of(*n);
        if (!best || order > best_order || (order == best_order && n->tree_index > best->tree_index)) {
            best = n;
            best_order = order;
        }
    }
    return best;
}

// Collects the pairs that overlap now, compares them with contacts_ from the previous call, and
// notifies both nodes of each pair that ended or began. A pair present in both lists stays silent.
void World::update_contacts() {
    std::vector<Contact> now;
    for (BoxCollider* a : body_colliders_) {
        if (!collider_live(a)) continue;
        auto ca = world_corners(*a);
        for (BoxCollider* b : colliders_) {
            if (a == b || a->node() == b->node() || !collider_live(b)) continue;
            // Two colliders that are both solid make no contact here; at least one has to be a
            // trigger.
            if (!a->trigger && !b->trigger) continue;
            // A pair of two bodies is found from both sides; keep one.
            if (b->node()->get<Body>() && b->id() < a->id()) continue;
            if (!quads_overlap(ca, world_corners(*b))) continue;
            // Ids are stored smallest first, so a pair compares equal whichever side found it:
            // colliders 7 and 3 become (3, 7). The nodes are not sorted, which does no harm
            // because both get notified.
            now.push_back({std::min(a->id(), b->id()), std::max(a->id(), b->id()), a->node(), b->node()});
        }
    }
    auto same = [](const Contact& x, const Contact& y) { return x.a_id == y.a_id && x.b_id == y.b_id; };
    std::vector<Contact> exits, enters;
    for (auto& old : contacts_)
        if (std::none_of(now.begin(), now.end(), [&](const Contact& c) { return same(c, old); })) exits.push_back(old);
    for (auto& c : now)
        if (std::none_of(contacts_.begin(), contacts_.end(), [&](const Contact& o) { return same(c, o); }))
            enters.push_back(c);
    // Replaced before any handler runs, since the comparison above needs the old list and handlers
    // should find the new one in place.
    contacts_ = std::move(now);
    auto notify = [](Node* n, Node* other, bool enter) {
        // Targets are gathered before the first call, because a handler may change the node's
        // components during the loop. A behaviour disabled by an earlier handler in this round is
        // still called.
        std::vector<Behaviour*> targets;
        for (auto& comp : n->components())
            if (auto* b = comp->as_behaviour(); b && b->is_active_and_enabled()) targets.push_back(b);
        for (Behaviour* b : targets) enter ? b->on_trigger_enter(*other) : b->on_trigger_exit(*other);
    };
    // Exits go out before enters, so a node moving straight from one trigger to another hears that
    // it left the first before it hears of the second.
    for (auto& c : exits) { notify(c.a, c.b, false); notify(c.b, c.a, false); }
    for (auto& c : enters) { notify(c.a, c.b, true); notify(c.b, c.a, true); }
}

} // namespace lk
