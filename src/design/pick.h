#pragma once
// What lies under the pointer, and which of it a click selects. The stack
// starts with what a player's click there would reach, then every picture
// under the point from the top down, then colliders nothing shows. Clicking
// again at the same place selects the next one down, and wraps.
#include <vector>

#include "platform/math.h"

namespace lk {
class Node;
class World;
}

namespace lk::design {

std::vector<Node*> pick_stack(World& world, Vec2 world_point);

class PickCycle {
public:
    // Pixels a click may stray and still count as the same place.
    static constexpr float kSamePlace = 3;

    // The node a click at `screen` selects from its stack; null for an empty one.
    Node* click(const std::vector<Node*>& stack, Vec2 screen);
    void reset() { last_.clear(); }

private:
    std::vector<Node*> last_;
    Vec2 at_{};
    std::size_t index_ = 0;
};

} // namespace lk::design
