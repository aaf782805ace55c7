// The frame's draw list and particle simulation.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/components.h"
#include "platform/draw_list.h"
#include "platform/world.h"

namespace lk {

void World::step_particles(double dt) {
    for (ParticleEffect* fx : particles_) {
        Node* n = fx->node();
        if (n->marked_for_destroy() || fx->marked_for_destroy()) continue;
        auto& particles = fx->particles_;
        // Particles alive move and fade: each step of theirs changes the drawing.
        if (!particles.empty() || fx->emit_pending) static_cast<const Component&>(*fx).drawing_changed();
        float fdt = static_cast<float>(dt);
        for (auto& p : particles) {
            p.age += fdt;
            p.position = p.position + p.velocity * fdt;
        }
        particles.erase(std::remove_if(particles.begin(), particles.end(), [&](auto& p) { return p.age >= fx->lifetime_; }),
                        particles.end());
        if (fx->emit_pending) {
            // Emitted where the node is now, so "play, then move there" works.
            fx->emit_pending = false;
            Vec2 at = n->position().xy();
            for (int i = 0; i < std::clamp(fx->count, 0, 10000); ++i) {
                float angle = random_.range(0.0f, 2 * kPi);
                float speed = fx->speed * random_.range(0.5f, 1.0f);
                particles.push_back({at, {std::cos(angle) * speed, std::sin(angle) * speed}, 0, fx->start_size});
            }
        }
    }
}

namespace {

// The component classes that draw, as `World::Drawable::source`.
enum Source { kSprite, kText, kRawImage, kImage, kParticles, kNone };

Source source_of(Component* c) {
    if (Node::as<SpriteRenderer>(c)) return kSprite;
    if (Node::as<UIText>(c)) return kText;
    if (Node::as<RawImage>(c)) return kRawImage;
    if (Node::as<UIImage>(c)) return kImage;
    if (Node::as<ParticleEffect>(c)) return kParticles;
    return kNone;
}

int order_of(Component* c, int source) {
    switch (source) {
    case kSprite: return static_cast<SpriteRenderer*>(c)->order();
    case kText: return static_cast<UIText*>(c)->order();
    case kRawImage: return static_cast<RawImage*>(c)->order();
    case kImage: return static_cast<UIImage*>(c)->order();
    default: return static_cast<ParticleEffect*>(c)->order();
    }
}

// Orders as unsigned keys that sort the same way.
std::uint32_t sort_key(int order) { return static_cast<std::uint32_t>(order) ^ 0x80000000u; }

} // namespace

// Drawables in tree order, then a stable radix sort by order a byte at a
// time: bytes that every order shares are skipped, so the usual few small
// orders take a single counting pass. Ties keep tree order, as they must.
void World::sort_drawables() {
    drawables_.clear();
    for (Node* n : nodes_)
        for (auto& c : n->components_)
            if (Source src = source_of(c.get()); src != kNone)
                drawables_.push_back({c.get(), n, order_of(c.get(), src), src});
    std::uint32_t any = 0, all = ~0u;
    for (const Drawable& d : drawables_) {
        any |= sort_key(d.order);
        all &= sort_key(d.order);
    }
    const std::uint32_t varies = any ^ all;
    drawables_scratch_.resize(drawables_.size());
    for (int shift = 0; shift < 32; shift += 8) {
        if (((varies >> shift) & 0xffu) == 0) continue;
        std::size_t start[257] = {};
        for (const Drawable& d : drawables_) ++start[((sort_key(d.order) >> shift) & 0xffu) + 1];
        for (int i = 0; i < 256; ++i) start[i + 1] += start[i];
        for (const Drawable& d : drawables_) drawables_scratch_[start[(sort_key(d.order) >> shift) & 0xffu]++] = d;
        drawables_.swap(drawables_scratch_);
    }
    drawables_dirty_ = false;
}

// Writes the items of the drawables shown, already in draw order. False when
// an order has changed since the sort: the list is then not finished.
bool World::emit_draw_items() {
    std::vector<DrawItem>& out = draw_list_.items;
    out.clear();
    // Sorted by order, the drawables visit the tree in a few interleaved
    // sweeps: the nodes and components a few places ahead are asked for early.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < drawables_.size(); ++i) {
        const Drawable& d = drawables_[i];
#if defined(__GNUC__)
        if (i + kAhead < drawables_.size()) {
            __builtin_prefetch(drawables_[i + kAhead].node);
            __builtin_prefetch(drawables_[i + kAhead].component);
        }
#endif
        Node* n = d.node;
        Component* c = d.component;
        if (!n->active_in_hierarchy() || n->marked_for_destroy() || !c->enabled() || c->marked_for_destroy()) continue;
        if (order_of(c, d.source) != d.order) return false;
        if (d.source == kParticles) {
            auto* fx = static_cast<ParticleEffect*>(c);
            const float lifetime = std::max(0.001f, fx->lifetime());
            // What every particle shares is written once; each copy then gets its own place, size and fade.
            DrawItem proto;
            proto.kind = DrawItem::Particle;
            proto.node = n;
            proto.color = fx->color();
            proto.order = d.order;
            proto.tree_index = n->tree_index;
            size_t first = out.size();
            out.resize(first + fx->particles().size(), proto);
            DrawItem* pi = out.data() + first;
            for (const auto& p : fx->particles()) {
                pi->transform = Affine{1, 0, 0, 1, p.position.x, p.position.y};
                pi->size = {p.size, p.size};
                pi->color.a = proto.color.a * (1.0f - std::min(1.0f, p.age / lifetime));
                ++pi;
            }
            continue;
        }
        DrawItem& it = out.emplace_back();
        it.node = n;
        it.transform = n->world_matrix();
        it.tree_index = n->tree_index;
        it.order = d.order;
        switch (d.source) {
        case kSprite: {
            auto* s = static_cast<SpriteRenderer*>(c);
            it.kind = s->texture() ? DrawItem::Sprite : DrawItem::Rect;
            it.texture = s->texture();
            it.size = s->unit_size();
            it.center = s->unit_center();
            it.color = s->color();
            if (const auto& m = s->material(); !m.empty())
                if (auto f = m.find("_Size"); f != m.end()) it.blur = f->second;
            break;
        }
        case kText: {
            auto* t = static_cast<UIText*>(c);
            it.kind = DrawItem::Text;
            it.text = t->value();
            it.font_size = t->font_size() / 100.0f;
            it.font = t->font();
            it.align = t->align();
            it.size = {t->box().x / 100.0f, t->box().y / 100.0f};
            it.color = t->color();
            break;
        }
        case kRawImage: {
            auto* r = static_cast<RawImage*>(c);
            it.kind = DrawItem::Image;
            it.texture = r->texture();
            it.size = {r->size().x / 100.0f, r->size().y / 100.0f};
            it.color = r->color();
            break;
        }
        default: {
            auto* im = static_cast<UIImage*>(c);
            it.kind = im->texture() ? DrawItem::Image : DrawItem::Rect;
            it.texture = im->texture();
            it.size = {im->size().x / 100.0f, im->size().y / 100.0f};
            it.color = im->color();
            break;
        }
        }
    }
    return true;
}

const DrawList& World::draw_list() {
    // The controls are asked for anew each frame: the same ones, seen by the
    // same camera, change nothing.
    const std::vector<Gui::Slider>& sliders = gui_.sliders();
    if (sliders != gui_listed_ || (!sliders.empty() && !(camera_ == camera_listed_))) ++drawing_generation_;
    if (listed_at_ == drawing_generation_) return draw_list_;
    return draw_list_rebuilt();
}

const DrawList& World::draw_list_rebuilt() {
    rebuild_caches();
    if (drawables_dirty_) sort_drawables();
    if (!emit_draw_items()) {
        sort_drawables();
        emit_draw_items();
    }
    gui_.append_draw_items(camera_, draw_list_); // over everything
    gui_listed_ = gui_.sliders();
    camera_listed_ = camera_;
    listed_at_ = draw_list_.generation = drawing_generation_;
    return draw_list_;
}

} // namespace lk
