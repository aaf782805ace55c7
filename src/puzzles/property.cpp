#include "puzzles/property.h"

#include "platform/components.h"
#include "platform/node.h"
#include "platform/registry.h"

namespace lk {

void Property::start() {
    if (!captured_) capture();
}

void Property::capture() {
    captured_ = true;
    Vec3 s = node()->local_scale();
    Vec3 p = node()->local_position();
    scale = {s.x, s.y};
    position = {p.x, p.y};
    if (auto* sprite = node()->get<SpriteRenderer>()) sort_order = sprite->order;
}

void Property::register_class(BehaviourRegistry& reg) {
    reg.add<Property>()
        .summary("A puzzle piece: the slot it occupies, its designer value and its home layout.")
        .setting("val", &Property::val)
        .setting("pro", &Property::pro)
        .setting("pos", &Property::pos)
        .setting("scale", &Property::scale)
        .setting("position", &Property::position)
        .setting("sort_order", &Property::sort_order);
}

} // namespace lk
