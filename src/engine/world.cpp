// The frame. `tick(dt)` runs, in this order and on one thread:
//   1. game time advances by dt
//   2. pending starts, in the order the behaviours were enabled
//   3. input: hover exit/enter, press, drag, release (to the pressed node), keys
//      (the immediate-mode GUI then takes the pointer as it stands)
//   4. trigger contacts, from the overlaps as they stand after input
//   5. update of every active, enabled, started behaviour in tree order
//   6. timed calls that are due (due order, ties in scheduling order); calls
//      scheduled during this step wait for the next frame
//   7. completions posted by the platform (http, kit, web view)
//   8. tweens and particles advance
//   9. nodes and components marked for destruction go
// Back ends then draw `draw_list()`.
#include "platform/world.h"

#include <algorithm>

#include "engine/runtime_context.h"
#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/draw_list.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace lk {

namespace {
constexpr double kTimeEpsilon = 1e-9;
}

Vec2 Camera::screen_to_world(Vec2 px) const {
    return {(px.x / static_cast<float>(screen_w) - 0.5f) * width(), (0.5f - px.y / static_cast<float>(screen_h)) * height};
}

Vec2 Camera::world_to_screen(Vec2 p) const {
    return {(p.x / width() + 0.5f) * static_cast<float>(screen_w), (0.5f - p.y / height) * static_cast<float>(screen_h)};
}

World* world_of(const Node* n) { return n ? n->world() : nullptr; }

World::World(Platform platform) : platform_(platform), tweens_(std::make_unique<TweenManager>(random_)) {
    if (platform_.app) {
        camera_.screen_w = std::max(1, platform_.app->screen_width());
        camera_.screen_h = std::max(1, platform_.app->screen_height());
        camera_.aspect = static_cast<float>(camera_.screen_w) / static_cast<float>(camera_.screen_h);
    }
}

World::~World() {
    // Tweens may hold callbacks into behaviours; drop them before the tree.
    tweens_.reset();
    root_.reset();
}

Node* World::set_root(std::unique_ptr<Node> root) {
    // Nothing of an old tree may outlive it.
    timers_.clear();
    running_.clear();
    contacts_.clear();
    start_queue_.clear();
    doomed_nodes_.clear();
    doomed_components_.clear();
    pressed_ = hovered_ = nullptr;
    if (root_) {
        tweens_ = std::make_unique<TweenManager>(random_);
        rebuild_caches();
    }
    root_ = std::move(root);
    structure_changed();
    if (!root_) return nullptr;
    root_->attach(this);
    structure_dirty_ = true;
    root_->update_hierarchy_activity(true);
    return root_.get();
}

Node* World::find(std::string_view path) const {
    if (!root_) return nullptr;
    return root_->find(path);
}

// ---- lifecycle -------------------------------------------------------------

void World::node_activity_changed(Node& n, bool now_active) {
    ++drawing_generation_;
    // Index loop: hooks may add components to this node.
    for (size_t i = 0; i < n.components_.size(); ++i) {
        // A hook flipped the node back; the nested call has run the hooks for that.
        if (n.active_in_hierarchy_ != now_active) break;
        auto* b = n.components_[i]->as_behaviour();
        if (!b) continue;
        if (now_active) {
            if (b->marked_for_destroy()) continue;
            if (!b->awoken_) {
                b->awoken_ = true;
                b->awake();
            }
            // awake may have hidden the node again
            if (b->enabled_ && n.active_in_hierarchy_ && !b->enable_hooked_) enable_behaviour(*b);
        } else if (b->enable_hooked_) {
            disable_behaviour(*b);
        }
    }
}

void World::enable_behaviour(Behaviour& b) {
    b.enable_hooked_ = true;
    if (!b.started_ && !b.start_queued_) {
        b.start_queued_ = true;
        start_queue_.push_back(&b);
    }
    b.on_enable();
}

void World::disable_behaviour(Behaviour& b) {
    b.enable_hooked_ = false;
    b.on_disable();
}

void World::behaviour_enabled_changed(Behaviour& b) {
    Node* n = b.node();
    if (!n || !n->active_in_hierarchy_ || b.marked_for_destroy()) return;
    if (b.enabled_ && !b.enable_hooked_) enable_behaviour(b);
    else if (!b.enabled_ && b.enable_hooked_) disable_behaviour(b);
}

void World::component_added(Component& c) {
    auto* b = c.as_behaviour();
    Node* n = c.node();
    if (!b || !n || !n->active_in_hierarchy_) return;
    if (!b->awoken_) {
        b->awoken_ = true;
        b->awake();
    }
    if (b->enabled_ && n->active_in_hierarchy_ && !b->enable_hooked_) enable_behaviour(*b);
}

void World::run_starts() {
    std::vector<Behaviour*> batch;
    batch.swap(start_queue_);
    for (Behaviour* b : batch) {
        b->start_queued_ = false;
        if (b->started_ || !b->is_active_and_enabled()) continue; // queued again on its next enable
        b->started_ = true;
        b->start();
    }
}

// ---- caches ----------------------------------------------------------------

void World::rebuild_caches() {
    if (!structure_dirty_) return;
    structure_dirty_ = false;
    nodes_.clear();
    behaviours_.clear();
    colliders_.clear();
    body_colliders_.clear();
    particles_.clear();
    drawables_dirty_ = true;
    if (!root_) return;
    std::vector<Node*> stack{root_.get()};
    int index = 0;
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->tree_index = index++;
        nodes_.push_back(n);
        bool body = false;
        for (auto& c : n->components_) {
            if (auto* b = c->as_behaviour()) behaviours_.push_back(b);
            else if (auto* col = Node::as<BoxCollider>(c.get())) colliders_.push_back(col);
            else if (auto* fx = Node::as<ParticleEffect>(c.get())) particles_.push_back(fx);
            else if (Node::as<Body>(c.get())) body = true;
        }
        if (body)
            for (auto& c : n->components_)
                if (auto* col = Node::as<BoxCollider>(c.get())) body_colliders_.push_back(col);
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
    }
}

Behaviour* World::find_behaviour(std::string_view class_name) {
    rebuild_caches();
    for (Behaviour* b : behaviours_)
        if (!b->marked_for_destroy() && b->type_name() == class_name) return b;
    return nullptr;
}

// ---- the frame -------------------------------------------------------------

void World::tick(double dt) {
    if (dt < 0 || dt != dt) dt = 0;
    in_tick_ = true;
    tweens_->make_current(); // node-less tweens made during this frame belong here
    time_ += dt;
    ++frame_;
    if (platform_.app) {
        // The window may have been resized since the last frame.
        camera_.screen_w = std::max(1, platform_.app->screen_width());
        camera_.screen_h = std::max(1, platform_.app->screen_height());
        camera_.aspect = static_cast<float>(camera_.screen_w) / static_cast<float>(camera_.screen_h);
    }
    rebuild_caches();
    run_starts();
    route_input();
    gui_.begin_frame(input_);
    update_contacts();
    run_updates();
    run_timers();
    if (platform_.completions) platform_.completions->drain();
    tweens_->advance(dt);
    step_particles(dt);
    destroy_marked();
    rebuild_caches();
    in_tick_ = false;
}

void World::run_updates() {
    // A copy: an update may add nodes and then query points, which rebuilds
    // the cache and would shift what is still to come.
    const std::vector<Behaviour*> list = behaviours_;
    for (Behaviour* b : list) {
        if (b->started_ && b->enabled_ && !b->marked_for_destroy() && b->node()->active_in_hierarchy_) b->update();
    }
}

// ---- timed calls -----------------------------------------------------------

namespace {

// A non-negative delay, and a repeat that never spins within a frame.
void clamp_times(double& delay, double& repeat) {
    if (delay < 0 || delay != delay) delay = 0;
    if (repeat == repeat && repeat >= 0 && repeat < 1e-6) repeat = 1e-6;
}

} // namespace

void World::invoke(Behaviour* b, const std::string& op, double delay, double repeat) {
    if (!b) return;
    clamp_times(delay, repeat);
    timers_.push_back({time_ + delay, timer_seq_++, b, op, nullptr, repeat});
}

void World::invoke(Behaviour* b, const MethodCall& method, double delay, double repeat) {
    if (!b) return;
    clamp_times(delay, repeat);
    timers_.push_back({time_ + delay, timer_seq_++, b, {}, &method, repeat});
}

void World::cancel_invoke(Behaviour* b, const std::string* op) {
    for (auto* list : {&timers_, &running_})
        for (auto& t : *list)
            if (t.target == b && (!op || (!t.method && t.op == *op))) t.cancelled = true;
}

void World::cancel_invoke(Behaviour* b, const MethodCall& method) {
    for (auto* list : {&timers_, &running_})
        for (auto& t : *list)
            if (t.target == b && t.method == &method) t.cancelled = true;
}

bool World::is_invoking(const Behaviour* b, const std::string& op) const {
    for (auto* list : {&timers_, &running_})
        for (auto& t : *list)
            if (t.target == b && !t.cancelled && !t.method && t.op == op) return true;
    return false;
}

bool World::is_invoking(const Behaviour* b, const MethodCall& method) const {
    for (auto* list : {&timers_, &running_})
        for (auto& t : *list)
            if (t.target == b && !t.cancelled && t.method == &method) return true;
    return false;
}

std::size_t World::pending_calls() const {
    std::size_t n = 0;
    for (auto* list : {&timers_, &running_})
        for (auto& t : *list)
            if (!t.cancelled && t.repeat < 0) ++n;
    return n;
}

void World::run_timers() {
    const std::uint64_t seq_limit = timer_seq_;
    auto is_due = [&](const Timer& t) { return t.seq < seq_limit && t.due <= time_ + kTimeEpsilon; };
    running_.clear();
    for (auto& t : timers_)
        if (!t.cancelled && is_due(t)) running_.push_back(t);
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.cancelled || is_due(t); }),
                  timers_.end());
    if (running_.empty()) return;
    std::stable_sort(running_.begin(), running_.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    // Index loop: an operation may cancel calls later in this batch.
    for (size_t i = 0; i < running_.size(); ++i) {
        if (running_[i].cancelled) continue;
        Timer t = running_[i];
        running_[i].cancelled = true; // running: no longer pending
        if (t.repeat >= 0) timers_.push_back({t.due + t.repeat, timer_seq_++, t.target, t.op, t.method, t.repeat});
        if (t.method) t.method->run(*t.target);
        else call(t.target, t.op, nullptr);
    }
    running_.clear();
}

bool World::call(Behaviour* b, const std::string& op, const nlohmann::json& arg) {
    if (!b) return false;
    const BehaviourClass* cls = registry_ ? registry_->find(b->type_name()) : nullptr;
    return call(b, cls ? cls->operation(op) : nullptr, op, arg);
}

bool World::call(Behaviour* b, const OperationInfo* info, const std::string& op, const nlohmann::json& arg) {
    if (!info) {
        log_.error("Trying to invoke " + std::string(b->type_name()) + "." + op + ": no such operation");
        return false;
    }
    RuntimeContext ctx(*this);
    info->run(*b, arg, ctx);
    if (!ctx.ok()) {
        log_.error(std::string(b->type_name()) + "." + op + ": " + ctx.errors());
        return false;
    }
    return true;
}

// ---- destruction -----------------------------------------------------------

void World::schedule_destroy_node(Node& n) { doomed_nodes_.push_back(&n); }
void World::schedule_destroy_component(Component& c) { doomed_components_.push_back(&c); }

void World::forget(Component& c) {
    if (auto* b = c.as_behaviour()) {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [b](const Timer& t) { return t.target == b; }),
                      timers_.end());
        start_queue_.erase(std::remove(start_queue_.begin(), start_queue_.end(), b), start_queue_.end());
    }
    tweens_->kill_target(&c);
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [&](const Contact& k) { return k.a_id == c.id() || k.b_id == c.id(); }),
                    contacts_.end());
}

void World::forget(Node& n) {
    for (auto& c : n.components_) forget(*c);
    tweens_->kill_target(&n);
    if (pressed_ == &n) pressed_ = nullptr;
    if (hovered_ == &n) hovered_ = nullptr;
    for (auto& ch : n.children_) forget(*ch);
}

namespace {
void run_destroy_hooks(Node& n) {
    for (auto& c : n.components())
        if (auto* b = c->as_behaviour(); b && b->awoken()) b->on_destroy();
    for (int i = 0; i < n.child_count(); ++i) run_destroy_hooks(*n.child(i));
}
} // namespace

void World::destroy_marked() {
    // Destroying may mark more (on_destroy hooks); run until quiet.
    for (int round = 0; round < 16 && (!doomed_nodes_.empty() || !doomed_components_.empty()); ++round) {
        std::vector<Component*> comps;
        comps.swap(doomed_components_);
        for (Component* c : comps) {
            Node* n = c->node();
            if (auto* b = c->as_behaviour()) {
                if (b->enable_hooked_) disable_behaviour(*b);
                if (b->awoken_) b->on_destroy();
            }
            forget(*c);
            auto& list = n->components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
            structure_changed();
        }
        std::vector<Node*> nodes;
        nodes.swap(doomed_nodes_);
        // Outermost first; a node inside another doomed node goes with it.
        std::vector<Node*> outer;
        for (Node* n : nodes) {
            bool inside = false;
            for (Node* m : nodes)
                if (m != n && m->is_ancestor_of(n)) inside = true;
            if (!inside && std::find(outer.begin(), outer.end(), n) == outer.end()) outer.push_back(n);
        }
        for (Node* n : outer) {
            n->update_hierarchy_activity(false);
            run_destroy_hooks(*n);
            forget(*n);
            structure_changed();
            if (n == root_.get()) {
                root_.reset();
                continue;
            }
            Node* p = n->parent_;
            auto& sib = p->children_;
            sib.erase(std::remove_if(sib.begin(), sib.end(), [n](auto& c) { return c.get() == n; }), sib.end());
        }
    }
}

} // namespace lk
