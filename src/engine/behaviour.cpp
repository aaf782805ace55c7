/*
 * Passes a behaviour's timed calls, direct calls and enabled changes on to the world it lives in,
 * which keeps the schedule. Calls are identified either by operation name or by a MethodCall. With
 * no world, the scheduling methods do nothing and the queries answer false.
 */
#include "platform/behaviour.h"

#include "platform/node.h"
#include "platform/world.h"

namespace lk {

void Behaviour::set_enabled(bool on) {
    if (enabled_ == on) return;
    // Stored before the world is told, so its handler already sees the new state; the early return
    // above keeps a repeated value from notifying twice.
    enabled_ = on;
    if (World* w = world()) w->behaviour_enabled_changed(*this);
}

bool Behaviour::is_active_and_enabled() const {
    // The node pointer is tested before it is used, so a detached behaviour answers false.
    return enabled_ && node() && node()->active_in_hierarchy() && !marked_for_destroy() && !node()->marked_for_destroy();
}

void Behaviour::invoke(const std::string& operation, double delay) {
    if (World* w = world()) w->invoke(this, operation, delay);
}

void Behaviour::invoke_repeating(const std::string& operation, double first, double every) {
    if (World* w = world()) w->invoke(this, operation, first, every);
}

void Behaviour::cancel_invoke(const std::string& operation) {
    if (World* w = world()) w->cancel_invoke(this, &operation);
}

void Behaviour::cancel_invoke() {
    if (World* w = world()) w->cancel_invoke(this, nullptr);
}

bool Behaviour::is_invoking(const std::string& operation) const {
    World* w = world();
    return w && w->is_invoking(this, operation);
}

void Behaviour::invoke_method(const MethodCall& call, double delay, double repeat) {
    if (World* w = world()) w->invoke(this, call, delay, repeat);
}

void Behaviour::cancel_method(const MethodCall& call) {
    if (World* w = world()) w->cancel_invoke(this, call);
}

bool Behaviour::invoking_method(const MethodCall& call) const {
    World* w = world();
    return w && w->is_invoking(this, call);
}

bool Behaviour::call(const std::string& operation, const nlohmann::json& arg) {
    World* w = world();
    return w && w->call(this, operation, arg);
}

// Unlike the methods above, these accessors dereference the world unchecked: call them only while
// the behaviour's node is in a world.
StateStore& Behaviour::states() const { return world()->state(); }
Log& Behaviour::log() const { return world()->log(); }
Random& Behaviour::random() const { return world()->random(); }
Platform& Behaviour::platform() const { return world()->platform(); }
double Behaviour::time() const { return world()->time(); }

} // namespace lk
