/*
 * Plays a short effect on the current room: its node jumps to 110 % of its scale and shrinks back
 * in half a second, while the blur drops from 3 to 0 in 0.7 s.
 */
#include "rooms/bg_change_eff.h"

#include "core/global.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk::rooms {

void room_change_effect(Global& g) {
    Node* blur = g.node()->find("blur_mc");
    if (blur) blur->set_active(true);
    if (Node* room = g.node()->find("Bg" + std::to_string(g.gs().current_bg))) {
        Vec3 s = room->local_scale();
        Vec3 big{s.x * 110 / 100, s.y * 110 / 100, s.z};
        auto seq = tw::sequence(g.world()->tweens());
        // The zero-length step sets the larger scale before the shrink begins: a scale of 2 goes
        // to 2.2, then back to 2.
        seq->append(tw::scale(room, big, 0));
        seq->append(tw::scale(room, s, 0.5f));
    }
    if (blur)
        if (auto* sprite = blur->get<SpriteRenderer>()) {
            sprite->set_material("_Size", 3);
            tw::material_float(sprite, "_Size", 0, 0.7f);
        }
}

void register_ops(BehaviourRegistry& reg) { reg.extend<Global>().op<&room_change_effect>("bg_change_eff"); }

} // namespace lk::rooms
