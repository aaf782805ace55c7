// The frame's draw list and particle simulation.
#include <algorithm>
#include <cmath>

#include "platform/components.h"
#include "platform/draw_list.h"
#include "platform/world.h"

namespace lk {

void World::step_particles(double dt) {
    for (ParticleEffect* fx : particles_) {
        Node* n = fx->node();
        if (n->marked_for_destroy() || fx->marked_for_destroy()) continue;
        float fdt = static_cast<float>(dt);
        for (auto& p : fx->particles) {
            p.age += fdt;
            p.position = p.position + p.velocity * fdt;
        }
        fx->particles.erase(std::remove_if(fx->particles.begin(), fx->particles.end(),
                                           [&](auto& p) { return p.age >= fx->lifetime; }),
                            fx->particles.end());
        if (fx->emit_pending) {
            // Emitted where the node is now, so "play, then move there" works.
            fx->emit_pending = false;
            Vec2 at = n->position().xy();
            for (int i = 0; i < std::clamp(fx->count, 0, 10000); ++i) {
                float angle = random_.range(0.0f, 2 * kPi);
                float speed = fx->speed * random_.range(0.5f, 1.0f);
                fx->particles.push_back({at, {std::cos(angle) * speed, std::sin(angle) * speed}, 0, fx->start_size});
            }
        }
    }
}

DrawList World::draw_list() {
    rebuild_caches();
    DrawList out;
    for (Node* n : nodes_) {
        if (!n->active_in_hierarchy() || n->marked_for_destroy()) continue;
        const Affine& m = n->world_matrix();
        for (auto& c : n->components()) {
            if (!c->enabled() || c->marked_for_destroy()) continue;
            DrawItem it;
            it.node = n;
            it.transform = m;
            it.tree_index = n->tree_index;
            if (auto* s = Node::as<SpriteRenderer>(c.get())) {
                it.kind = s->texture ? DrawItem::Sprite : DrawItem::Rect;
                it.texture = s->texture;
                it.size = s->unit_size();
                it.center = s->unit_center();
                it.color = s->color;
                it.order = s->order;
                if (auto f = s->material.find("_Size"); f != s->material.end()) it.blur = f->second;
            } else if (auto* t = Node::as<UIText>(c.get())) {
                it.kind = DrawItem::Text;
                it.text = t->value;
                it.font_size = t->font_size / 100.0f;
                it.font = t->font;
                it.align = t->align;
                it.size = {t->box.x / 100.0f, t->box.y / 100.0f};
                it.color = t->color;
                it.order = t->order;
            } else if (auto* r = Node::as<RawImage>(c.get())) {
                it.kind = DrawItem::Image;
                it.texture = r->texture;
                it.size = {r->size.x / 100.0f, r->size.y / 100.0f};
                it.color = r->color;
                it.order = r->order;
            } else if (auto* im = Node::as<UIImage>(c.get())) {
                it.kind = im->texture ? DrawItem::Image : DrawItem::Rect;
                it.texture = im->texture;
                it.size = {im->size.x / 100.0f, im->size.y / 100.0f};
                it.color = im->color;
                it.order = im->order;
            } else if (auto* fx = Node::as<ParticleEffect>(c.get())) {
                for (auto& p : fx->particles) {
                    DrawItem pi;
                    pi.kind = DrawItem::Particle;
                    pi.node = n;
                    pi.transform = Affine{1, 0, 0, 1, p.position.x, p.position.y};
                    pi.size = {p.size, p.size};
                    pi.color = fx->color;
                    pi.color.a *= 1.0f - std::min(1.0f, p.age / std::max(0.001f, fx->lifetime));
                    pi.order = fx->order;
                    pi.tree_index = n->tree_index;
                    out.items.push_back(pi);
                }
                continue;
            } else {
                continue;
            }
            out.items.push_back(std::move(it));
        }
    }
    std::stable_sort(out.items.begin(), out.items.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.order != b.order ? a.order < b.order : a.tree_index < b.tree_index;
    });
    gui_.append_draw_items(camera_, out); // over everything
    return out;
}

} // namespace lk
