#pragma once
// The input lock: a room move, an item's flight or drag, a button's action or
// a puzzle's check takes it, and clicks, drags and hotspots wait until it is
// released. It is the world's GlobalState::mouse_enabled (the scenes' name,
// true while the lock is free), written only through this.
#include "core/global_state.h"
#include "platform/behaviour.h"

namespace lk {

class BehaviourRegistry;
class Global;

class InputLock {
public:
    explicit InputLock(GlobalState& gs) : gs_(gs) {}
    // The lock of the world `b` lives in.
    explicit InputLock(const Behaviour& b) : gs_(b.state<GlobalState>()) {}

    bool free() const { return gs_.mouse_enabled; }
    void take() { gs_.mouse_enabled = false; }
    void release() { gs_.mouse_enabled = true; }

    // Global.mouse_enab_fun, the release at the end of a room move or a
    // button's action: it also hides the room change's blur overlay.
    static void release_after_move(Global& g);

    // Adds Global.mouse_enab_fun to Global's entry.
    static void register_ops(BehaviourRegistry& reg);

private:
    GlobalState& gs_;
};

} // namespace lk
