// Global's inventory operations: scrolling the panel's column by whole slots
// and using an item up (its slot goes and the list follows).
#include <string>
#include <vector>

#include "core/global.h"
#include "items/box_add.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/tween.h"

namespace lk {

namespace {
constexpr float kScrollTime = 0.5f;
constexpr double kScrollLock = 0.6;
constexpr float kTopmostEmptyLimit = -2.5f; // child 3 must be at or below this to scroll up
constexpr float kNewestLimit = 1.0f;        // the last child must be at or above this to scroll down
} // namespace

void Global::down_arw_fun() {
    if (!gs().i_box_move || !Boxes) return;
    std::vector<Node*> column = lk::box_add::slots(Boxes);
    if (column.size() < 4 || column[3]->position().y > kTopmostEmptyLimit) return;
    gs().i_box_move = false;
    tw::move_y(Boxes, Boxes->position().y + lk::box_add::kSlotGap, kScrollTime);
    invoke<&Global::i_box_move_enab_fun>(kScrollLock);
}

void Global::up_arw_fun() {
    if (!gs().i_box_move || !Boxes) return;
    std::vector<Node*> column = lk::box_add::slots(Boxes);
    if (column.empty() || column.back()->position().y < kNewestLimit) return;
    gs().i_box_move = false;
    tw::move_y(Boxes, Boxes->position().y - lk::box_add::kSlotGap, kScrollTime);
    invoke<&Global::i_box_move_enab_fun>(kScrollLock);
}

void Global::i_box_move_enab_fun() {
    gs().ibox_moving = false;
    gs().i_box_move = true;
}

void Global::iobj_remove_fun(int remove_val) {
    std::ptrdiff_t i = gs().inv_arr.index_of(remove_val);
    if (i < 0) {
        log().error("inventry obj remove problem...." + std::to_string(remove_val));
        return;
    }
    // Slots leaving this frame are still children; the live ones match the list.
    std::vector<Node*> column = lk::box_add::slots(Boxes);
    if (static_cast<size_t>(i) < column.size()) {
        Node* slot = column[static_cast<size_t>(i)];
        if (box_add) box_add->i_remove(slot);
        else lk::box_add::remove_slot(slot);
    }
    gs().inv_arr.remove(remove_val);
    SaveGame();
}

} // namespace lk
