#pragma once
// Property: the per-piece component of the puzzles. Piece puzzles keep the
// slot a piece occupies in `val`; the rotation puzzle keeps its dial angle
// there. The home layout (position, scale, sorting order) is captured once,
// when the component starts, and the piece reset returns to it.
#include <climits>

#include "platform/behaviour.h"
#include "platform/math.h"

namespace lk {

class BehaviourRegistry;

class Property final : public BehaviourOf<Property> {
public:
    static constexpr const char* kClassName = "Property";

    // ---- scene settings, in declaration order
    int val = 0;        // slot the piece occupies now (rotation puzzle: dial angle)
    int pro = 0;        // designer value: weight in the count puzzle, movable flag in the swap-with-empty one
    int pos = 0;        // kept for the scene; nothing reads it
    Vec2 scale{0, 0};   // home local scale
    Vec2 position{0, 0}; // home local position
    int sort_order = 0; // home sorting order of the sprite

    void start() override;
    // Records the node's current layout as its home. A puzzle calls it on a
    // component it adds, so the home exists before the first pick even when
    // the component's own start comes a frame later.
    void capture();
    bool captured() const { return captured_; }
    // The order a picked or moving piece is drawn at, above its home one; a
    // scene may give any order, so it stops at the highest int.
    int raised_order() const { return sort_order > INT_MAX - 5 ? INT_MAX : sort_order + 5; }

    static void register_class(BehaviourRegistry& reg);

private:
    bool captured_ = false;
};

} // namespace lk
