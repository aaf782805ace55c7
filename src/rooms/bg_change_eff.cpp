// The room-change effect of the root: the room zooms out from 110 % while
// the blur overlay clears. The overlay stays shown until mouse_enab_fun.
#include "core/global.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

void Global::bg_change_eff() {
    Node* blur = node()->find("blur_mc");
    if (blur) blur->set_active(true);
    if (Node* room = node()->find("Bg" + std::to_string(gs().current_bg))) {
        Vec3 s = room->local_scale();
        Vec3 big{s.x * 110 / 100, s.y * 110 / 100, s.z};
        auto seq = tw::sequence(world()->tweens());
        seq->append(tw::scale(room, big, 0));
        seq->append(tw::scale(room, s, 0.5f));
    }
    if (blur)
        if (auto* sprite = blur->get<SpriteRenderer>()) {
            sprite->material["_Size"] = 3;
            tw::material_float(sprite, "_Size", 0, 0.7f);
        }
}

} // namespace lk
