#pragma once
// The rooms' service on the root: the room-change effect, which the scenes
// call as Global.bg_change_eff when a room move shows the next room.
namespace lk {

class BehaviourRegistry;
class Global;

namespace rooms {

// The room zooms out from 110 % while the blur overlay clears. The overlay
// stays shown until the input lock's release (Global.mouse_enab_fun).
void room_change_effect(Global& g);

// Adds Global.bg_change_eff to Global's entry.
void register_ops(BehaviourRegistry& reg);

} // namespace rooms
} // namespace lk
