#pragma once
// box_add: the inventory panel, a column of slots built from inv_arr. Each
// slot is a copy of the root's iBox template and shows the one child whose
// index is its item number; Boxes' children stay in the order of inv_arr.
#include <vector>

#include "core/root_links.h"
#include "platform/behaviour.h"
#include "platform/math.h"

namespace lk {

class BehaviourRegistry;
class Global;
class Node;

// The class-wide fields of box_add, one set per world.
struct box_addState {
    lk::Global* global = nullptr;

    void remap(const CloneMap& m);
};

class box_add : public BehaviourOf<box_add, InventoryPanel> {
public:
    static constexpr const char* kClassName = "box_add";

    box_addState& cs() const { return state<box_addState>(); }

    void start() override;

    // Begins the add animation of a newly collected item.
    void add_btn1() override;
    void add_btn();
    void add_fun();
    void clk_enab_fun();
    // Destroys one slot and closes the gap below it.
    void i_remove(Node* remove_box) override;

    // Copies the template under Boxes (keeping its world rotation and scale)
    // and places it at `local`. Null without a template or a column.
    static Node* make_slot(Node* boxes, const Node* templ, Vec3 local);
    // Shows child `item` of the slot and gives it the slot collider.
    static Node* show_item(Node* slot, int item);
    // A 0.5 x 0.5 trigger in the slot's units, unless the child has a collider.
    static void give_slot_collider(Node* item);

    static void register_class(BehaviourRegistry& reg);

private:
    lk::Global* root_global() const;
};

} // namespace lk
