#include "items/slot_column.h"

#include "platform/node.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk::slot_column {

namespace {

// A removal moves slots by one step from where they stand; one still moving
// from an earlier add or removal lands where that move was going first, so
// the two moves add up instead of the second undoing the first.
void settle(Node* slot) {
    if (World* w = slot->world()) w->tweens().kill_all_of(slot, true);
}

} // namespace

std::vector<Node*> slots(const Node* boxes) {
    std::vector<Node*> out;
    if (!boxes) return out;
    out.reserve(static_cast<size_t>(boxes->child_count()));
    for (int i = 0; i < boxes->child_count(); ++i)
        if (Node* c = boxes->child(i); !c->marked_for_destroy()) out.push_back(c);
    return out;
}

void remove_slot(Node* remove_box) {
    if (!remove_box || remove_box->marked_for_destroy()) return;
    Node* boxes = remove_box->parent();
    std::vector<Node*> column = slots(boxes);
    remove_box->destroy();
    // The slots below the removed one (lower indexes) move up one step.
    size_t i = 0;
    while (i < column.size() && column[i] != remove_box) ++i;
    for (size_t j = i; j-- > 0;) {
        Node* slot = column[j];
        settle(slot);
        tw::local_move_y(slot, slot->local_position().y + kSlotGap, kMoveTime);
    }
}

} // namespace lk::slot_column
