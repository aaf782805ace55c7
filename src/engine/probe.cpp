/*
 * Writes log lines for a behaviour's events and switches a node on or off on request. The event
 * handlers end in say, which puts a name before the message, while the show, hide and toggle
 * operations go through subject to find their node. register_class publishes the settings,
 * counters and operations under the names by which scenes reach them.
 */
#include "engine/probe.h"

#include "platform/log.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/world.h"

namespace lk {

void Probe::say(const std::string& what) {
    // The label is tested on each call, so changing it takes effect at once. A node with an empty
    // path is logged as ".".
    std::string who = label.empty() ? node()->path() : label;
    log().info((who.empty() ? std::string(".") : who) + " " + what);
}

Node* Probe::subject() { return target ? target : node(); }

void Probe::update() {
    // Counted even when log_updates is off.
    ++updates;
    if (log_updates) say("update");
}

void Probe::on_pointer_drag() {
    if (!draggable) {
        say("drag");
        return;
    }
    // The node's position jumps to the pointer, without keeping the offset at which it was
    // grabbed. Its z is carried over, and this branch logs nothing.
    Vec2 at = node()->world()->input().pointer_world();
    node()->set_position({at.x, at.y, node()->position().z});
}

void Probe::on_trigger_enter(Node& other) { say("trigger enter " + other.name()); }
void Probe::on_trigger_exit(Node& other) { say("trigger exit " + other.name()); }

void Probe::show_fun() { subject()->set_active(true); }
void Probe::hide_fun() { subject()->set_active(false); }
// Flips the node's own flag, not its effective state, so under an inactive parent the flag changes
// though the node stays hidden.
void Probe::toggle_fun() { subject()->set_active(!subject()->active_self()); }

void Probe::register_class(BehaviourRegistry& reg) {
    reg.add<Probe>()
        .summary("Logs its lifecycle, pointer and trigger events; show, hide and toggle a node from buttons.")
        .setting("label", &Probe::label, "name its log lines carry; empty: the node's path")
        .setting("log_updates", &Probe::log_updates, "logs a line every frame")
        .setting("target", &Probe::target, "node that show_fun, hide_fun and toggle_fun act on; none: its own node")
        .setting("draggable", &Probe::draggable, "follows the pointer while dragged")
        .field("updates", &Probe::updates, "frames it has run")
        .field("clicks", &Probe::clicks, "clicks it has had")
        .op("show_fun", &Probe::show_fun)
        .op("hide_fun", &Probe::hide_fun)
        .op("toggle_fun", &Probe::toggle_fun)
        .op("say_fun", &Probe::say_fun)
        .op("ping_fun", &Probe::ping_fun);
}

} // namespace lk
