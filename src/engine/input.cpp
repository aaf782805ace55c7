/*
 * Pointer and key events are queued as they arrive, and World::route_input drains them in one go:
 * hover first, then presses, releases and clicks in arrival order, and drag last. Pointer hooks
 * reach a node's behaviours through each_behaviour, and a click also runs the button's bindings
 * and listeners. Escape is the one key whose state is kept.
 */
#include "platform/input.h"

#include <algorithm>

#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/world.h"

namespace lk {

void Input::pointer_move(Vec2 px) { queue_.push_back({Event::Move, px}); }
void Input::pointer_down(Vec2 px) { queue_.push_back({Event::Down, px}); }
void Input::pointer_up(Vec2 px) { queue_.push_back({Event::Up, px}); }
void Input::key_down(Key k) { queue_.push_back({Event::KeyDown, {}, k}); }
void Input::key_up(Key k) { queue_.push_back({Event::KeyUp, {}, k}); }

bool Input::key_went_down(Key k) const { return k == Key::Escape && escape_went_down_; }
bool Input::key_held(Key k) const { return k == Key::Escape && escape_held_; }

namespace {

// Pointer hooks go to the node's enabled behaviours, in component order.
template <class Fn>
void each_behaviour(Node* n, Fn fn) {
    if (!n) return;
    // Collected before any hook runs, because a hook may add or remove components while the list
    // is being walked. A behaviour disabled by an earlier hook still gets this call.
    std::vector<Behaviour*> targets;
    for (auto& c : n->components())
        if (auto* b = c->as_behaviour(); b && b->is_active_and_enabled()) targets.push_back(b);
    for (Behaviour* b : targets) fn(*b);
}

} // namespace

void World::route_input() {
    Input& in = input_;
    // The went-down flag lasts from one call of route_input to the next.
    in.escape_went_down_ = false;
    std::vector<Input::Event> events;
    // Swapping empties the queue, so events queued by a hook wait for the next call.
    events.swap(in.queue_);
    pressed_this_frame_ = false;
    bool pointer_seen = false;
    for (auto& e : events)
        if (e.kind == Input::Event::Move || e.kind == Input::Event::Down || e.kind == Input::Event::Up) {
            in.pointer_ = e.at;
            pointer_seen = true;
        }
    in.pointer_world_ = camera_.screen_to_world(in.pointer_);

    // Hover first, from where the pointer ends up this frame; once the pointer
    // is known, every frame, since nodes move under a still pointer too.
    pointer_known_ = pointer_known_ || pointer_seen;
    if (pointer_known_) {
        Node* now = pick(in.pointer_world_);
        if (now != hovered_) {
            Node* old = hovered_;
            // Updated before the hooks run, with exit sent to the old node ahead of enter to the
            // new one.
            hovered_ = now;
            if (old) each_behaviour(old, [](Behaviour& b) { b.on_pointer_exit(); });
            if (now) each_behaviour(now, [](Behaviour& b) { b.on_pointer_enter(); });
        }
    }

    for (auto& e : events) {
        switch (e.kind) {
        case Input::Event::Move:
            break;
        case Input::Event::Down: {
            in.pointer_ = e.at;
            // A press is tested at its own position, not at the one used for hover above.
            in.pointer_world_ = camera_.screen_to_world(e.at);
            in.held_ = true;
            Node* target = pick(in.pointer_world_);
            pressed_ = target;
            pressed_this_frame_ = true;
            each_behaviour(target, [](Behaviour& b) { b.on_pointer_down(); });
            break;
        }
        case Input::Event::Up: {
            in.pointer_ = e.at;
            in.pointer_world_ = camera_.screen_to_world(e.at);
            in.held_ = false;
            Node* pressed = pressed_;
            // Cleared before the hooks, so the press is already over when they run. A release
            // whose press hit no node ends here.
            pressed_ = nullptr;
            if (!pressed) break;
            each_behaviour(pressed, [](Behaviour& b) { b.on_pointer_up(); });
            // The release hook is sent wherever the pointer is, but a click needs it to be over
            // the pressed node still. This is checked after the hook, which may have hidden or
            // moved the node.
            if (pressed->active_in_hierarchy() && pick(in.pointer_world_) == pressed) {
                each_behaviour(pressed, [](Behaviour& b) { b.on_pointer_up_as_button(); });
                if (auto* button = pressed->get<UIButton>(); button && button->enabled() && button->interactable) {
                    // Bindings that code made rather than the scene loader are read at their first click.
                    for (auto& bind : button->on_click)
                        if (!bind.resolved) bind.resolve(registry_);
                    // Copied after resolving, so the copies are resolved too; a callback may then
                    // change the button's own lists without disturbing these loops.
                    auto bindings = button->on_click;
                    auto listeners = button->listeners;
                    for (auto& bind : bindings) {
                        Behaviour* b = bind.target ? bind.target->behaviour(bind.class_name) : nullptr;
                        if (!b) {
                            log_.error("Button " + pressed->path() + ": no " + bind.class_name + " for " + bind.call);
                            continue;
                        }
                        call(b, bind.op, bind.op_name, bind.arg);
                    }
                    for (auto& fn : listeners) fn();
                }
            }
            break;
        }
        case Input::Event::KeyDown:
            if (e.key == Key::Escape) {
                // A repeated key-down while Escape is held is not a new press. Down and up in one
                // batch leave went-down true and held false.
                if (!in.escape_held_) in.escape_went_down_ = true;
                in.escape_held_ = true;
            }
            break;
        case Input::Event::KeyUp:
            if (e.key == Key::Escape) in.escape_held_ = false;
            break;
        }
    }
    // Converted again because a hook may have changed the camera.
    in.pointer_world_ = camera_.screen_to_world(in.pointer_);

    // Sent on each call while held, even if the pointer is still, but not on the call that took
    // the press: pressed in frame 1 and held through frame 3, a node gets drags in 2 and 3.
    if (pressed_ && in.held_ && !pressed_this_frame_)
        each_behaviour(pressed_, [](Behaviour& b) { b.on_pointer_drag(); });
}

} // namespace lk
