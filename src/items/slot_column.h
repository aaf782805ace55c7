#pragma once
// The inventory panel's column: the slots under Boxes, one per inventory
// entry in the order of inv_arr, newest at local y 0. What the panel
// behaviour (box_add) and the inventory service share.
#include <vector>

namespace lk {

class Node;

namespace slot_column {

// Slots are this far apart.
inline constexpr float kSlotGap = 0.8f;
// Slots shifting on an add or a removal take this long.
inline constexpr float kMoveTime = 0.3f;

// The slots under Boxes that are not on their way out this frame, in
// order: index i is the slot of inv_arr[i].
std::vector<Node*> slots(const Node* boxes);

// Destroys one slot and closes the gap below it; needs no panel behaviour.
void remove_slot(Node* remove_box);

} // namespace slot_column
} // namespace lk
