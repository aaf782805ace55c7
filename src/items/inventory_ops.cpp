/*
 * Scrolls the inventory column by one slot at a time and removes items from it, as operations on
 * Global. The flag i_box_move is the gate for scrolling: a scroll clears it and scroll_done sets
 * it again after kScrollLock. Removal keeps the slots and inv_arr in step and then saves.
 */
#include "items/inventory_ops.h"

#include <string>
#include <vector>

#include "core/global.h"
#include "core/saves.h"
#include "items/slot_column.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace lk::inventory {

namespace {
constexpr float kScrollTime = 0.5f;
// Slightly longer than kScrollTime, so the column is at rest before another scroll computes its
// target from the current position.
constexpr double kScrollLock = 0.6;
constexpr float kTopmostEmptyLimit = -2.5f; // child 3 must be at or below this to scroll up
constexpr float kNewestLimit = 1.0f;        // the last child must be at or above this to scroll down
} // namespace

void scroll_down(Global& g) {
    if (!g.gs().i_box_move || !g.Boxes) return;
    std::vector<Node*> column = slot_column::slots(g.Boxes);
    // With fewer than four slots there is nothing to scroll. A fourth slot at exactly -2.5 still
    // scrolls, one at -2.4 does not.
    if (column.size() < 4 || column[3]->position().y > kTopmostEmptyLimit) return;
    g.gs().i_box_move = false;
    tw::move_y(g.Boxes, g.Boxes->position().y + slot_column::kSlotGap, kScrollTime);
    g.invoke<&scroll_done>(kScrollLock);
}

void scroll_up(Global& g) {
    if (!g.gs().i_box_move || !g.Boxes) return;
    std::vector<Node*> column = slot_column::slots(g.Boxes);
    // back() is the newest and topmost slot; below 1.0 the column is already down far enough.
    if (column.empty() || column.back()->position().y < kNewestLimit) return;
    g.gs().i_box_move = false;
    tw::move_y(g.Boxes, g.Boxes->position().y - slot_column::kSlotGap, kScrollTime);
    g.invoke<&scroll_done>(kScrollLock);
}

void scroll_done(Global& g) {
    g.gs().ibox_moving = false;
    g.gs().i_box_move = true;
}

void remove_item(Global& g, int item) {
    // The index is taken before anything changes, because it serves for both the list and the
    // column.
    std::ptrdiff_t i = g.gs().inv_arr.index_of(item);
    if (i < 0) {
        g.log().error("inventry obj remove problem...." + std::to_string(item));
        return;
    }
    // Slots leaving this frame are still children; the live ones match the list.
    std::vector<Node*> column = slot_column::slots(g.Boxes);
    if (static_cast<size_t>(i) < column.size()) {
        Node* slot = column[static_cast<size_t>(i)];
        if (g.box_add) g.box_add->i_remove(slot);
        else slot_column::remove_slot(slot);
    }
    // Follows the slot's removal and comes before the save, so the stored game no longer holds the
    // item.
    g.gs().inv_arr.remove(item);
    saves::save(g);
}

void register_ops(BehaviourRegistry& reg) {
    reg.extend<Global>()
        .op<&scroll_down>("down_arw_fun")
        .op<&scroll_up>("up_arw_fun")
        .op<&scroll_done>("i_box_move_enab_fun")
        .op<&remove_item>("iobj_remove_fun");
}

} // namespace lk::inventory
