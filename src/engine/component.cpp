#include "platform/component.h"

#include <atomic>

#include "platform/node.h"
#include "platform/world.h"

namespace lk {

namespace {
std::atomic<std::uint64_t> next_component_id{1};
}

Component::Component() : id_(next_component_id++) {}
Component::Component(const Component& other)
    : enabled_(other.enabled_), type_key_(other.type_key_), id_(next_component_id++) {}

World* Component::world() const { return node_ ? node_->world() : nullptr; }

void Component::drawing_changed() const {
    // Hidden, it is not in the list: showing it again is a change of its own.
    if (!enabled_ || doomed_ || !node_ || !node_->active_in_hierarchy() || node_->marked_for_destroy()) return;
    if (World* w = node_->world()) w->drawing_changed();
}

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    if (!on) drawing_changed();
    enabled_ = on;
    if (on) drawing_changed();
}

void Component::destroy() {
    if (doomed_) return;
    drawing_changed(); // gone from the list at once
    doomed_ = true;
    // On a node that goes already, it goes with the node.
    for (const Node* n = node_; n; n = n->parent())
        if (n->marked_for_destroy()) return;
    if (World* w = world()) w->schedule_destroy_component(*this);
}

} // namespace lk
