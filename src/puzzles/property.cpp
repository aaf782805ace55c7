/*
 * Records a piece's home layout from its node, once through start() but afresh on each direct
 * capture(), and registers the fields as scene settings.
 */
#include "puzzles/property.h"

#include "platform/components.h"
#include "platform/node.h"
#include "platform/registry.h"

namespace lk {

void Property::start() {
    // A puzzle may already have captured and begun moving the piece; capturing again would make
    // that shifted layout its home.
    if (!captured_) capture();
}

void Property::capture() {
    captured_ = true;
    Vec3 s = node()->local_scale();
    Vec3 p = node()->local_position();
    scale = {s.x, s.y};
    position = {p.x, p.y};
    // Without a sprite, sort_order keeps its setting, 0 by default.
    if (auto* sprite = node()->get<SpriteRenderer>()) sort_order = sprite->order();
}

void Property::register_class(BehaviourRegistry& reg) {
    // captured_ is no setting, so the first capture overwrites any scale and position a scene
    // gives.
    reg.add<Property>()
        .summary("A puzzle piece: the slot it occupies, its designer value and its home layout.")
        .setting("val", &Property::val, "slot the piece occupies; the rotation puzzle's dial angle")
        .setting("pro", &Property::pro, "designer value: the count puzzle's weight, the swap-with-empty puzzle's movable flag")
        .setting("pos", &Property::pos, "kept for the scene; nothing reads it")
        .setting("scale", &Property::scale, "home local scale, x and y; captured when the piece starts")
        .setting("position", &Property::position, "home local position, x and y; captured when the piece starts")
        .setting("sort_order", &Property::sort_order, "home sorting order of the sprite; captured when the piece starts");
}

} // namespace lk
