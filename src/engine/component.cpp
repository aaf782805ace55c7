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

void Component::destroy() {
    if (doomed_) return;
    doomed_ = true;
    // On a node that goes already, it goes with the node.
    for (const Node* n = node_; n; n = n->parent())
        if (n->marked_for_destroy()) return;
    if (World* w = world()) w->schedule_destroy_component(*this);
}

} // namespace lk
