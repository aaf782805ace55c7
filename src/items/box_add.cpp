/*
 * Builds the inventory column when the scene starts and runs the timed sequence that adds one more
 * slot to it. The sequence goes add_btn1, add_btn, then add_fun after kAddDelay, then clk_enab_fun
 * after kUnlockDelay, which ends by releasing the input lock. The steps share inv_arr and
 * tween_val in GlobalState, so a new item must already be the last entry of inv_arr when add_fun
 * runs, and tween_val must keep its value until then. Slots are read back from the children of
 * Boxes, whose order has to match inv_arr.
 */
#include "items/box_add.h"

#include <cmath>
#include <string>

#include "core/global.h"
#include "core/input_lock.h"
#include "items/slot_column.h"
#include "platform/components.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace lk {

namespace {

constexpr float kGrowTime = 0.6f;     // the placeholder growing in
constexpr float kReturnTime = 0.7f;   // a scrolled column coming back for a collect
// Lies just under the 1.0 that add_btn1 tests, so a column that has come back is not sent on the
// same trip again by the next collect.
constexpr float kReturnY = 0.966001f; // where it comes back to (world y)
// Longer than kGrowTime, so the placeholder has reached full size before add_fun swaps it for the
// real slot.
constexpr double kAddDelay = 0.7;
constexpr double kUnlockDelay = 0.3;

} // namespace

// The lookup covers a call made before start has filled the class-wide pointer; its result is not
// stored here.
lk::Global* box_add::root_global() const {
    if (cs().global) return cs().global;
    return node()->root()->get<lk::Global>();
}

Node* box_add::make_slot(Node* boxes, const Node* templ, Vec3 local) {
    if (!boxes || !templ) return nullptr;
    std::unique_ptr<Node> copy = templ->clone();
    // Attached keeping the template's world rotation and scale; the position
    // is the slot's place in the column.
    Affine rel = boxes->world_matrix().inverse() * templ->world_matrix();
    // rel is the template's world transform expressed in the space of Boxes, so its rotation and
    // scale, used as local values under Boxes, look the same in the world. The z scale is outside
    // this 2D transform and is taken from the template directly.
    Vec2 s = rel.scale();
    copy->set_local_rotation_z(rel.rotation_degrees());
    copy->set_local_scale({s.x, s.y, templ->local_scale().z});
    // The template may be kept hidden in the scene; a slot is always shown.
    copy->set_active(true);
    Node* slot = boxes->add_child(std::move(copy));
    slot->set_local_position(local);
    return slot;
}

void box_add::give_slot_collider(Node* item) {
    if (!item || item->get<BoxCollider>()) return;
    Vec3 s = item->local_scale();
    // The collider size is multiplied by the item's own scale, so it is divided out first: at
    // scale 2 the side is 0.25, which shows as 0.5 again. The absolute value keeps a mirrored
    // item's size positive, and a scale of 0 avoids the division.
    auto side = [](float scale) { return scale != 0 ? 0.5f / std::fabs(scale) : 0.5f; };
    auto* c = item->add<BoxCollider>();
    c->size = {side(s.x), side(s.y)};
    c->trigger = true;
}

Node* box_add::show_item(Node* slot, int item) {
    if (!slot) return nullptr;
    // A negative item number is never used as a child index; it takes the same path as a missing
    // child, with a warning and a null result. The slot itself stays in the column, so the later
    // slots still line up with inv_arr.
    Node* child = item >= 0 ? slot->child(item) : nullptr;
    if (!child) {
        if (World* w = slot->world()) w->log().warning("inventory slot has no item " + std::to_string(item));
        return nullptr;
    }
    child->set_active(true);
    give_slot_collider(child);
    return child;
}

void box_add::start() {
    cs().global = node()->root()->get<lk::Global>();
    if (!cs().global || !cs().global->Boxes || !cs().global->iBox) return;
    const InvList& inv = state<GlobalState>().inv_arr;
    const size_t n = inv.size();
    for (size_t i = 0; i < n; ++i) {
        // The last entry sits at 0 and older ones hang below it: with three entries, i = 0 gets -2
        // gaps, i = 1 gets -1 gap and i = 2 gets 0. add_fun relies on this by placing a new slot
        // at 0.
        float y = -slot_column::kSlotGap * static_cast<float>(n - 1 - i);
        show_item(make_slot(cs().global->Boxes, cs().global->iBox, {0, y, 0}), inv[i]);
    }
}

void box_add::add_btn1() {
    lk::Global* g = root_global();
    if (!g || !g->Boxes) return;
    float y = g->Boxes->position().y;
    log().info(fmt_num(y));
    if (y >= 1.0f) {
        log().info("come111");
        tw::move_y(g->Boxes, kReturnY, kReturnTime);
    } else {
        log().info("come222");
    }
    // Runs in the same call whether or not the column is coming back, so the slots shift locally
    // while Boxes itself may still be moving.
    add_btn();
}

void box_add::add_btn() {
    lk::Global* g = root_global();
    if (!g || !g->Boxes) return;
    // Each slot moves to one gap lower than its resting place, which frees position 0 for the new
    // one. With three slots, column[2] goes to -1 gap and column[0] to -3 gaps.
    std::vector<Node*> column = slot_column::slots(g->Boxes);
    const size_t c = column.size();
    // Absolute targets: a removal still moving a slot is simply overtaken.
    for (size_t k = 1; k <= c; ++k)
        tw::local_move_y(column[c - k], -slot_column::kSlotGap * static_cast<float>(k), slot_column::kMoveTime);
    Node* canvas = g->Canvas ? g->Canvas : g->node();
    if (Node* box = canvas->find("Box")) {
        // The width follows an existing slot's scale, so 0.5 grows the placeholder to 50 in x;
        // with fewer than two slots the factor is 1, giving 100.
        float s = column.size() > 1 ? column[1]->local_scale().x : 1.0f;
        box->set_active(true);
        box->set_local_scale({1, 1, 1});
        tw::scale(box, {s * 100, 100, 0}, kGrowTime);
    }
    invoke<&box_add::add_fun>(kAddDelay);
}

void box_add::add_fun() {
    lk::Global* g = root_global();
    if (!g) return;
    Node* canvas = g->Canvas ? g->Canvas : g->node();
    if (Node* box = canvas->find("Box")) box->set_active(false);
    const InvList& inv = state<GlobalState>().inv_arr;
    // The empty test also protects the index below, where size() - 1 on an empty list would wrap
    // round.
    if (!inv.empty() && g->Boxes && g->iBox) {
        int k = inv[inv.size() - 1];
        // The shown child gets the collider: in a collect it is the flown item.
        show_item(make_slot(g->Boxes, g->iBox, {0, 0, 0}), k);
    }
    if (Node* flight = g->tween_mc) {
        // tween_val is the index of the flown picture here, which is why it is reset one step
        // later, in clk_enab_fun.
        if (Node* pic = flight->child(state<GlobalState>().tween_val)) pic->set_active(false);
        if (Node* effect = flight->find_child("effect")) effect->set_active(false);
    }
    invoke<&box_add::clk_enab_fun>(kUnlockDelay);
}

void box_add::clk_enab_fun() {
    state<GlobalState>().tween_val = 0;
    InputLock(*this).release();
}

void box_add::i_remove(Node* remove_box) { slot_column::remove_slot(remove_box); }

void box_add::register_class(BehaviourRegistry& reg) {
    reg.add<box_add>()
        .summary("The inventory panel: one slot per inventory entry, newest on top.")
        .class_field("Global", &box_addState::global)
        .op("add_btn1", &box_add::add_btn1)
        .op("add_btn", &box_add::add_btn)
        .op("add_fun", &box_add::add_fun)
        .op("clk_enab_fun", &box_add::clk_enab_fun)
        .op("i_remove", &box_add::i_remove)
        .check([](const box_add& b, Findings& out) {
            Node* self = b.node();
            const Node* root = self->root();
            const lk::Global* g = root->get<lk::Global>();
            if (!g) {
                out.push_back({self, "the root has no Global for the inventory panel"});
                return;
            }
            if (!g->Boxes) out.push_back({root, "the root's Boxes (the column of slots) is not set"});
            if (!g->iBox) {
                out.push_back({root, "the root's iBox (the slot template) is not set"});
            } else {
                if (g->iBox->child_count() == 0)
                    out.push_back({g->iBox, "the slot template has no child 0 (the empty slot look)"});
                // Item k is child k, and the item behaviour reads k from the name.
                for (int i = 0; i < g->iBox->child_count(); ++i)
                    if (g->iBox->child(i)->name() != std::to_string(i))
                        out.push_back({g->iBox->child(i), "slot template child " + std::to_string(i) +
                                                              " must be named \"" + std::to_string(i) + "\""});
            }
            // The same fallback from Canvas to the root as in add_btn and add_fun, so the check
            // searches where they will search.
            const Node* canvas = g->Canvas ? g->Canvas : root;
            if (!canvas->find("Box")) out.push_back({canvas, "no \"Box\" placeholder for new slots"});
        });
}

void box_addState::remap(const CloneMap& m) {
    Codec<lk::Global*>::remap(global, m);
}

} // namespace lk
